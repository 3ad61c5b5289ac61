// SPDX-License-Identifier: GPL-3.0-or-later
#include "navdata/text_words.h"

#include <algorithm>

namespace kolmar::navdata {

LineWords::LineWords(std::string_view line) {
    forEachWord(line.substr(0, std::min(line.size(), kLineLimit)), WordBreak::Blank, [this](std::string_view word) {
        words_[count_++] = word;
        return count_ < kMaxWords;
    });
}

std::vector<std::string_view> splitFields(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::vector<std::string_view> fields;
    forEachWord(line, WordBreak::BlankOrTab, [&fields](std::string_view word) {
        fields.push_back(word);
        return true;
    });
    return fields;
}

std::string joinFields(const std::vector<std::string_view>& fields, std::size_t first) {
    std::string text;
    for (std::size_t i = first; i < fields.size(); ++i) {
        if (!text.empty()) text += ' ';
        text += fields[i];
    }
    return text;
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
