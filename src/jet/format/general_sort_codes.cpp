// SPDX-License-Identifier: GPL-3.0-or-later
#include "jet/format/general_sort_codes.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace kolmar::jet::format {

namespace {

// The table of every UTF-16 code unit: the place of its codes in `codes`, 0 for none.
struct CodeTable {
    std::vector<std::uint16_t> slot = std::vector<std::uint16_t>(0x10000, 0);
    std::vector<GeneralSortCodes> codes{GeneralSortCodes{}};
};

[[noreturn]] void badLine(std::size_t number, std::string_view line, const char* why) {
    throw std::logic_error("The built-in table of the General sort order is damaged at line " + std::to_string(number) +
                           " (\"" + std::string(line) + "\"): " + why);
}

// Hexadecimal digits as bytes, two digits a byte; an odd count has a leading 0 left out.
Bytes hexBytes(std::string_view digits, std::size_t number, std::string_view line) {
    if (digits.empty()) badLine(number, line, "a code without digits");
    std::string even = digits.size() % 2 ? "0" + std::string(digits) : std::string(digits);
    Bytes bytes;
    for (std::size_t i = 0; i < even.size(); i += 2) {
        std::size_t used = 0;
        int value = 0;
        try {
            value = std::stoi(even.substr(i, 2), &used, 16);
        } catch (const std::exception&) {
            used = 0;
        }
        if (used != 2) badLine(number, line, "a code that is not hexadecimal");
        bytes.push_back(static_cast<std::uint8_t>(value));
    }
    return bytes;
}

GeneralSortCodes parseCodes(std::string_view line, std::size_t number) {
    using Kind = GeneralSortCodes::Kind;
    GeneralSortCodes codes;
    const std::string_view rest = line.substr(1);
    switch (line.front()) {
        case 'S':
            codes.kind = Kind::Simple;
            codes.inlineBytes = hexBytes(rest, number, line);
            break;
        case 'I': {
            const std::size_t comma = rest.find(',');
            if (comma == std::string_view::npos) badLine(number, line, "an international code without its extra bytes");
            codes.kind = Kind::International;
            codes.inlineBytes = hexBytes(rest.substr(0, comma), number, line);
            codes.extraBytes = hexBytes(rest.substr(comma + 1), number, line);
            break;
        }
        case 'U':
            codes.kind = Kind::Unprintable;
            codes.unprintableBytes = hexBytes(rest, number, line);
            break;
        case 'P': {
            const Bytes modifier = hexBytes(rest, number, line);
            if (modifier.size() != 1) badLine(number, line, "a modifier of more than one byte");
            codes.kind = Kind::Modifier;
            codes.modifier = modifier.front();
            break;
        }
        case 'X':
            if (!rest.empty()) badLine(number, line, "an ignored character with codes");
            codes.kind = Kind::Ignored;
            break;
        default:
            badLine(number, line, "an unknown kind of code");
    }
    return codes;
}

std::unique_ptr<CodeTable> parseTable(std::string_view text) {
    auto table = std::make_unique<CodeTable>();
    std::size_t next = 0x10000;  // the code point of the next line; none before the first [XXXX]
    std::size_t number = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        ++number;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.front() == '#') continue;
        if (line.front() == '[') {
            if (line.size() != 6 || line.back() != ']') badLine(number, line, "a code point that is not [XXXX]");
            const Bytes point = hexBytes(line.substr(1, 4), number, line);
            next = std::size_t{point[0]} << 8 | point[1];
            continue;
        }
        if (next >= 0x10000) badLine(number, line, "codes without a code point");
        if (table->slot[next] != 0) badLine(number, line, "a second line for one code point");
        table->slot[next] = static_cast<std::uint16_t>(table->codes.size());
        table->codes.push_back(parseCodes(line, number));
        ++next;
    }
    return table;
}

const CodeTable& codeTable() {
    static const std::unique_ptr<CodeTable> table = parseTable(kGeneralSortCodesText);
    return *table;
}

}  // namespace

const GeneralSortCodes* generalSortCodes(char16_t c) {
    const CodeTable& table = codeTable();
    const std::uint16_t slot = table.slot[c];
    return slot == 0 ? nullptr : &table.codes[slot];
}

}  // namespace kolmar::jet::format
