// SPDX-License-Identifier: GPL-3.0-or-later
#include "navdata/navaid_words.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace kolmar::navdata {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string collapseBlanks(std::string_view line) {
    std::string out;
    out.reserve(line.size());
    for (char c : line) {
        if (c == ' ' && !out.empty() && out.back() == ' ') continue;
        out.push_back(c);
    }
    return out;
}

std::int32_t integerWord(std::string_view word) {
    std::size_t i = 0;
    bool negative = false;
    if (i < word.size() && (word[i] == '+' || word[i] == '-')) {
        negative = word[i] == '-';
        ++i;
    }
    if (i == word.size()) return 0;
    for (std::size_t k = i; k < word.size(); ++k)
        if (!isDigit(word[k])) return 0;
    // The magnitude is read with room for the sign, then checked against the 32-bit range.
    std::uint64_t magnitude = 0;
    const auto [end, ec] = std::from_chars(word.data() + i, word.data() + word.size(), magnitude);
    if (ec != std::errc() || end != word.data() + word.size()) return 0;
    const std::uint64_t limit = negative ? 2147483648ULL : 2147483647ULL;
    if (magnitude > limit) return 0;
    return negative ? static_cast<std::int32_t>(-static_cast<std::int64_t>(magnitude))
                    : static_cast<std::int32_t>(magnitude);
}

double decimalWord(std::string_view word) {
    // Checks the form first: [sign] digits [. digits] [(e|E) [sign] digits], with at least
    // one digit before the exponent. This keeps out everything else the library parser
    // would take (hexadecimal, "inf", "nan").
    std::size_t i = 0;
    const std::size_t n = word.size();
    bool negative = false;
    if (i < n && (word[i] == '+' || word[i] == '-')) {
        negative = word[i] == '-';
        ++i;
    }
    const std::size_t numberStart = i;
    std::size_t mantissaDigits = 0;
    while (i < n && isDigit(word[i])) ++i, ++mantissaDigits;
    if (i < n && word[i] == '.') {
        ++i;
        while (i < n && isDigit(word[i])) ++i, ++mantissaDigits;
    }
    if (mantissaDigits == 0) return 0.0;
    if (i < n && (word[i] == 'e' || word[i] == 'E')) {
        ++i;
        if (i < n && (word[i] == '+' || word[i] == '-')) ++i;
        std::size_t exponentDigits = 0;
        while (i < n && isDigit(word[i])) ++i, ++exponentDigits;
        if (exponentDigits == 0) return 0.0;
    }
    if (i != n) return 0.0;

    // Read in extended precision, then stored as a double, as the number has always been.
    // The sign was taken above, so the text parsed starts at a digit or the full stop.
    long double value = 0.0L;
    const auto [end, ec] = std::from_chars(word.data() + numberStart, word.data() + n, value);
    if (ec != std::errc() || end != word.data() + n) return 0.0;
    if (!(std::fabs(value) <= static_cast<long double>(std::numeric_limits<double>::max())))
        return 0.0;
    const double result = static_cast<double>(value);
    return negative ? -result : result;
}

std::optional<long long> integerField(std::string_view field) {
    if (!field.empty() && field.front() == '+') field.remove_prefix(1);
    long long value = 0;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    if (field.empty() || error != std::errc() || end != field.data() + field.size()) return std::nullopt;
    return value;
}

std::optional<double> decimalField(std::string_view field) {
    if (!field.empty() && field.front() == '+') field.remove_prefix(1);
    std::string_view digits = field;
    if (!digits.empty() && digits.front() == '-') digits.remove_prefix(1);
    bool anyDigit = false;
    bool point = false;
    for (char c : digits) {
        if (c >= '0' && c <= '9') {
            anyDigit = true;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return std::nullopt;
        }
    }
    if (!anyDigit) return std::nullopt;
    double value = 0;
    const auto [end, error] =
        std::from_chars(field.data(), field.data() + field.size(), value, std::chars_format::fixed);
    if (error != std::errc() || end != field.data() + field.size()) return std::nullopt;
    return value;
}

}  // namespace kolmar::navdata
