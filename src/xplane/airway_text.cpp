// SPDX-License-Identifier: GPL-3.0-or-later
#include "xplane/airway_text.h"

namespace kolmar::xplane {

namespace {

void appendThreeDigits(std::string& out, int value) {
    const std::string digits = std::to_string(value);
    if (digits.size() < 3) out.append(3 - digits.size(), '0');
    out += digits;
}

}  // namespace

void appendLevelText(std::string& out, navdata::AirwayLevel level, int base, int top) {
    out += std::to_string(static_cast<int>(level));
    out += ' ';
    appendThreeDigits(out, base);
    out += ' ';
    appendThreeDigits(out, top);
}

}  // namespace kolmar::xplane
