// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Letter case and blanks of texts as names, keywords and settings compare them: only the
// ASCII letters A-Z and a-z change case, every other byte (of any code page) stays as it is,
// whatever the locale.

#include <string>
#include <string_view>

namespace kolmar::platform {

constexpr char lowerCase(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr char upperCase(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

inline std::string lowerCase(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = lowerCase(c);
    return out;
}

inline std::string upperCase(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = upperCase(c);
    return out;
}

// Equal but for the letter case of ASCII letters.
constexpr bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lowerCase(a[i]) != lowerCase(b[i])) return false;
    return true;
}

// A blank or a tab.
constexpr bool isBlank(char c) { return c == ' ' || c == '\t'; }

// The text without the blanks and tabs at either end.
constexpr std::string_view trimBlanks(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

}  // namespace kolmar::platform
