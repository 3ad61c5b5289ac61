#include "data/text_words.h"

#include <algorithm>

namespace kolmar::data {

LineWords::LineWords(std::string_view line) {
    line = line.substr(0, std::min(line.size(), kLineLimit));
    std::size_t i = 0;
    while (i < line.size() && count_ < kMaxWords) {
        while (i < line.size() && line[i] == ' ') ++i;
        if (i == line.size()) break;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ') ++i;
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

}  // namespace kolmar::data
