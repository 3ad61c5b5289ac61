// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Locale collation that ignores letter case (secondary strength), as the Windows
// locale-aware comparison does it, by the program's own tables of ICU's orders, the same on
// every system (collation_tables.h): hyphens and apostrophes weigh less than every other
// character. Used for the sorts of the working tables (user's locale) and for the text
// order and comparison of the database (the database's own sort order).

#include <memory>
#include <string>
#include <string_view>

namespace kolmar::platform {

class TextCollator {
public:
    // `icuLocale` is an ICU locale id such as "cs_CZ" or "en_US"; "" means the root order.
    explicit TextCollator(const std::string& icuLocale);
    ~TextCollator();
    TextCollator(const TextCollator&) = delete;
    TextCollator& operator=(const TextCollator&) = delete;

    // A collator of the same order for another thread (a collator is used from one thread
    // at a time).
    std::unique_ptr<TextCollator> copy() const;

    // <0, 0, >0 like strcmp. Case is ignored.
    int compareUtf8(std::string_view a, std::string_view b) const;
    int compareAnsi(std::string_view a, std::string_view b) const;

    // A byte string whose memcmp order is the collation order. It holds no zero byte except
    // a final terminating 0, so keys of several fields can be concatenated.
    std::string sortKeyUtf8(std::string_view text) const;
    std::string sortKeyAnsi(std::string_view text) const;

    // Whether the locale orders ASCII texts character by character, by one weight per
    // character (no contractions or expansions among ASCII characters, as in English or
    // German; not Czech, whose "ch" follows "h"). Comparisons of two ASCII texts then take
    // a quick way with the same result, and asciiSortKey is available.
    bool hasAsciiSortKeys() const;
    // A short sort key of an ASCII text (hasAsciiSortKeys() must be true). It orders like
    // sortKeyUtf8 but is comparable only with other keys of this function, and it too ends
    // with its only zero byte.
    std::string asciiSortKey(std::string_view asciiText) const;
    // A key that two ASCII texts share exactly when the collation holds them equal
    // (hasAsciiSortKeys() must be true): shorter than asciiSortKey, for sets of texts; it
    // does not order.
    std::string asciiIdentityKey(std::string_view asciiText) const;

private:
    TextCollator();  // for copy()
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The locale of the user's collation settings, as ICU names locales: on POSIX systems from
// LC_ALL, else LC_COLLATE, else LANG; on Windows the user's default locale.
std::string userCollationLocale();

// The collator of the user's locale, created once.
const TextCollator& userCollator();

// The ICU locale for a Windows locale id such as libmdb's `lang_id` (1033 -> "en_US",
// 1029 -> "cs_CZ"); unknown ids give "" (root order).
std::string icuLocaleForLanguageId(int languageId);

}  // namespace kolmar::platform
