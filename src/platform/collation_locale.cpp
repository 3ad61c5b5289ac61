// SPDX-License-Identifier: GPL-3.0-or-later
// The locale of the user's collation on POSIX systems: from the environment.
#include "platform/collation.h"

#include <cstdlib>

namespace kolmar::platform {

std::string userCollationLocale() {
    std::string posix;
    for (const char* variable : {"LC_ALL", "LC_COLLATE", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value) {
            posix = value;
            break;
        }
    }
    // "cs_CZ.UTF-8", "de_DE@euro", "sr_RS@latin": language and territory, the script from
    // the modifier.
    std::string modifier;
    if (std::size_t at = posix.find('@'); at != std::string::npos) {
        modifier = posix.substr(at + 1);
        posix.erase(at);
    }
    if (std::size_t dot = posix.find('.'); dot != std::string::npos) posix.erase(dot);
    if (posix.empty() || posix == "C" || posix == "POSIX") return "en_US";
    std::string script;
    if (modifier == "latin") script = "Latn";
    if (modifier == "cyrillic") script = "Cyrl";
    if (!script.empty()) {
        std::size_t underscore = posix.find('_');
        std::string language = posix.substr(0, underscore);
        std::string rest = underscore == std::string::npos ? std::string() : posix.substr(underscore);
        posix = language + "_" + script + rest;
    }
    return posix;
}

}  // namespace kolmar::platform
