// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Texts from outside (a settings value, a database text, a column name) as messages show
// them: control characters are written as \xNN (C0 and DEL) or \u00NN (U+0080 to U+009F in
// UTF-8), so that a NUL neither cuts a message short nor an escape sequence acts on a
// terminal.

#include <string>
#include <string_view>

namespace kolmar::platform {

std::string withControlsEscaped(std::string_view text);

}  // namespace kolmar::platform
