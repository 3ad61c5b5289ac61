// SPDX-License-Identifier: GPL-3.0-or-later
#include "xplane/xp11/words.h"

namespace kolmar::xp11 {

bool isOneField(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) <= 32 || c == 127) return false;
    return true;
}

}  // namespace kolmar::xp11
