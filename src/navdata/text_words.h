// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Text helpers shared by the passes: blank-delimited words, right-filling and trimming.

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kolmar::navdata {

// What separates the words of a line: the blank alone (the classic run's rule, by which a
// tab is part of a word) or the blank and the tab (the rule of the X-Plane 11/12 files).
enum class WordBreak { Blank, BlankOrTab };

// The one splitting of a line into words: calls `take(word)` for each run of characters
// other than the separators of `rule`, in order, until `take` returns false.
template <class Take>
void forEachWord(std::string_view line, WordBreak rule, Take&& take) {
    std::size_t i = 0;
    for (;;) {
        // The blank alone is searched for as one character, the library's fastest search.
        const std::size_t start = rule == WordBreak::Blank ? line.find_first_not_of(' ', i)
                                                           : line.find_first_not_of(" \t", i);
        if (start == std::string_view::npos) return;
        i = std::min(rule == WordBreak::Blank ? line.find(' ', start) : line.find_first_of(" \t", start),
                     line.size());
        if (!take(line.substr(start, i - start))) return;
    }
}

// Every word of a line separated by blanks and tabs (a CR at its end is dropped), as the
// rows of the X-Plane 11/12 files are read.
std::vector<std::string_view> splitFields(std::string_view line);

// The fields from `first` on, joined by single blanks.
std::string joinFields(const std::vector<std::string_view>& fields, std::size_t first);

// The blank-delimited words of a line: the line is first cut to 255 characters; word N is
// its N-th run of characters other than the blank (code 32), counted from 1; a run of
// several blanks separates like one blank; a tab is part of a word; a missing word is the
// empty text. Words beyond the 26th are not kept (no part of the program looks further).
class LineWords {
public:
    static constexpr std::size_t kLineLimit = 255;
    static constexpr int kMaxWords = 26;

    // The words view into `line`, which must outlive them.
    explicit LineWords(std::string_view line);

    // Word n, counted from 1; empty when the line has fewer words or n is out of 1..26.
    std::string_view word(int n) const;
    int count() const { return count_; }

private:
    std::array<std::string_view, kMaxWords> words_{};
    int count_ = 0;
};

// `text` followed by blanks up to `width`; a longer text is left unchanged.
void appendRightFilled(std::string& out, std::string_view text, std::size_t width);

// The text without leading and trailing blanks and control characters (codes below 33).
std::string_view trimControls(std::string_view text);

}  // namespace kolmar::navdata
