// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/case_names.h"

#include "platform/ascii_text.h"

namespace kolmar::test {

std::string caseName(std::string_view phrase) {
    std::string name;
    bool wordStart = true;
    for (const char c : phrase) {
        const bool letterOrDigit = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (!letterOrDigit) {
            wordStart = true;
            continue;
        }
        name += wordStart ? platform::upperCase(c) : c;
        wordStart = false;
    }
    return name;
}

}  // namespace kolmar::test
