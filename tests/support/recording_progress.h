// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A progress panel for pass tests that records what a pass shows.

#include <string>
#include <string_view>
#include <vector>

#include "navdata/progress.h"

namespace kolmar::test {

// Records every call as a short text: "show <caption> <maximum>", "advance", "pump", "hide".
class RecordingProgress : public navdata::PassProgress {
public:
    std::vector<std::string> calls;

    void showPass(std::string_view caption, int maximum) override {
        calls.push_back("show " + std::string(caption) + " " + std::to_string(maximum));
    }
    void advance() override { calls.push_back("advance"); }
    void pumpMessages() override { calls.push_back("pump"); }
    void hidePanel() override { calls.push_back("hide"); }
};

}  // namespace kolmar::test
