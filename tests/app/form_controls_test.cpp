// SPDX-License-Identifier: GPL-3.0-or-later
// The gauge's percentage, as the window and the terminal program show it.

#include <gtest/gtest.h>

#include "app/form.h"

namespace {

TEST(GaugePercent, WholePercentRoundedDownZeroForAnEmptyRange) {
    kolmar::app::FormControls controls;
    struct Case {
        int minimum, maximum, progress, percent;
    };
    for (Case c : {Case{0, 0, 0, 0}, Case{0, 3, 1, 33}, Case{0, 3, 2, 66}, Case{0, 200, 199, 99},
                   Case{0, 7, 7, 100}, Case{10, 20, 15, 50}, Case{5, 5, 5, 0}, Case{9, 4, 6, 0},
                   // A range beyond 21 million rows, whose progress times 100 an int cannot hold.
                   Case{0, 30000000, 29999999, 99}}) {
        controls.gaugeMinimum = c.minimum;
        controls.gaugeMaximum = c.maximum;
        controls.gaugeProgress = c.progress;
        EXPECT_EQ(controls.gaugePercent(), c.percent) << c.minimum << " " << c.maximum << " " << c.progress;
    }
}

}  // namespace
