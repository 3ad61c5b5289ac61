// SPDX-License-Identifier: GPL-3.0-or-later
#include "xplane/xp11/words.h"

#include <charconv>
#include <string>

namespace kolmar::xp11 {

std::vector<std::string_view> splitFields(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::vector<std::string_view> fields;
    std::size_t pos = 0;
    while (pos < line.size()) {
        while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
        std::size_t end = pos;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t') ++end;
        if (end > pos) fields.push_back(line.substr(pos, end - pos));
        pos = end;
    }
    return fields;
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

bool isOneField(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) <= 32 || c == 127) return false;
    return true;
}

std::string joinFields(const std::vector<std::string_view>& fields, std::size_t first) {
    std::string text;
    for (std::size_t i = first; i < fields.size(); ++i) {
        if (!text.empty()) text += ' ';
        text += fields[i];
    }
    return text;
}

}  // namespace kolmar::xp11
