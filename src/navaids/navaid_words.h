#pragma once
// The words of a line of X-Plane's navaid file and their conversion to numbers, as the
// existing navaid file reader takes them: a line is cut to 255 characters, word N is its
// N-th run of characters other than the blank, a missing word is empty; numbers are read
// with "." as the decimal separator whatever the user's locale, and a word that does not
// convert gives 0.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kolmar::navaids {

// Words are taken from this many leading characters of a line.
inline constexpr std::size_t kWordLineLimit = 255;

// The blank-delimited words of a line, up to the 26th (no part of the reader looks further).
class LineWords {
public:
    static constexpr int kMaxWords = 26;

    // Splits the first 255 characters of `line`. The words view into `line`.
    explicit LineWords(std::string_view line);

    // Word n, counted from 1; the empty text when the line has fewer words (or n is out of
    // 1..26).
    std::string_view word(int n) const;
    // The number of words found, at most 26.
    int count() const { return count_; }

private:
    std::array<std::string_view, kMaxWords> words_{};
    int count_ = 0;
};

// Every run of blanks becomes one blank; no other character changes.
std::string collapseBlanks(std::string_view line);

// A whole decimal number, optionally signed, in the 32-bit range; anything else gives 0.
std::int32_t integerWord(std::string_view word);

// A number with "." as the decimal separator, optionally signed, with an optional exponent
// ("1.5", "-.5", "2.", "1E3", "2.5e-2"); anything else (an empty word, a comma, a tab, a
// value beyond the range of a double) gives 0.
double decimalWord(std::string_view word);

// The text without leading and trailing blanks and control characters (codes below 33).
std::string_view trimControls(std::string_view text);

}  // namespace kolmar::navaids
