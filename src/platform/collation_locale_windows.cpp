// SPDX-License-Identifier: GPL-3.0-or-later
// Windows: the locale of the user's collation is the user's default locale ("cs-CZ",
// "sr-Latn-RS"), written as the collation tables name locales ("cs_CZ", "sr_Latn_RS").
#include "platform/collation.h"

#include <windows.h>

#include <algorithm>

#include "platform/wide_path.h"

namespace kolmar::platform {

std::string userCollationLocale() {
    wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
    if (GetUserDefaultLocaleName(name, LOCALE_NAME_MAX_LENGTH) <= 0 || name[0] == 0) return "en_US";
    std::string locale = utf8FromWide(name);
    std::replace(locale.begin(), locale.end(), '-', '_');
    return locale;
}

}  // namespace kolmar::platform
