// SPDX-License-Identifier: GPL-3.0-or-later
#include "navdata/text_words.h"

#include <algorithm>

namespace kolmar::navdata {

LineWords::LineWords(std::string_view line) {
    line = line.substr(0, std::min(line.size(), kLineLimit));
    std::size_t i = 0;
    while (count_ < kMaxWords) {
        const std::size_t start = line.find_first_not_of(' ', i);
        if (start == std::string_view::npos) break;
        // The end of a word is found by the library's search for one character.
        i = std::min(line.find(' ', start), line.size());
        words_[count_++] = line.substr(start, i - start);
    }
}

std::string_view LineWords::word(int n) const {
    if (n < 1 || n > count_) return {};
    return words_[n - 1];
}

void appendRightFilled(std::string& out, std::string_view text, std::size_t width) {
    out += text;
    if (text.size() < width) out.append(width - text.size(), ' ');
}

std::string_view trimControls(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && static_cast<unsigned char>(text[begin]) < 33) ++begin;
    while (end > begin && static_cast<unsigned char>(text[end - 1]) < 33) --end;
    return text.substr(begin, end - begin);
}

}  // namespace kolmar::navdata
