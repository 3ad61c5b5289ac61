// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Text helpers shared by the passes: blank-delimited words, right-filling and trimming.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace kolmar::navdata {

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
