// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the program's collation tables (src/platform/collation_tables.cpp) from ICU: for the
// root order and for each locale whose order of the characters of the supported code pages
// differs from it, the collation elements (primary and secondary weight) of each of those
// characters and of each contraction made of them.
//
// Source: the collators of ICU 72.1 (Debian 12's libicu72, the library the Linux build compared
// texts with before these tables). Run from the project's root after a build:
//     build/kolmar-collation-tables > src/platform/collation_tables.cpp
// The test CollationTables.AreWhatIcuGives checks that the file is what this program writes;
// CollationMatchesIcu.* compare the collator built on the tables with ICU's.
#include <unicode/uchar.h>
#include <unicode/ucol.h>
#include <unicode/ucoleitr.h>
#include <unicode/uloc.h>
#include <unicode/uset.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/code_page_tables.h"
#include "platform/collation_tables.h"

namespace {

using kolmar::platform::CollationElement;

using Elements = std::vector<CollationElement>;
using Table = std::map<std::u16string, Elements>;

struct Order {
    Table table;
    bool backwardsSecondary = false;
    // Where a reordering of scripts moves the first byte of a primary weight (-1: nowhere).
    std::vector<int> moved;
    // Not 0: punctuation and symbols are ignored, the weights up to this one (alternate shifted).
    std::uint32_t variableTop = 0;
    // Whether the order puts combining marks in their canonical order first (normalization on).
    bool normalizes = false;
};

// The characters of the supported code pages: ASCII and the upper halves.
std::set<char16_t> codePageCharacters() {
    std::set<char16_t> characters;
    for (char16_t c = 0; c < 0x80; ++c) characters.insert(c);
    for (int page : {874, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258})
        for (char16_t c : kolmar::platform::codePageTable(page)->toUnicode)
            if (c != kolmar::platform::CodePageTable::kNoCharacter) characters.insert(c);
    return characters;
}

// The elements ICU gives a text, the two halves of a long element joined.
Elements elementsOf(const UCollator* collator, const std::u16string& text) {
    UErrorCode status = U_ZERO_ERROR;
    UCollationElements* iterator =
        ucol_openElements(collator, reinterpret_cast<const UChar*>(text.data()), static_cast<int32_t>(text.size()), &status);
    Elements elements;
    for (int32_t ce; U_SUCCESS(status) && (ce = ucol_next(iterator, &status)) != UCOL_NULLORDER;) {
        const auto bits = static_cast<std::uint32_t>(ce);
        if ((bits & 0xC0) == 0xC0 && !elements.empty()) {  // the second half of the element before
            elements.back().primary |= bits >> 16;
            elements.back().secondary = static_cast<std::uint16_t>(elements.back().secondary | ((bits >> 8) & 0xFF));
            continue;
        }
        elements.push_back({bits & 0xFFFF0000, static_cast<std::uint16_t>(bits & 0xFF00)});
    }
    ucol_closeElements(iterator);
    std::erase_if(elements, [](const CollationElement& e) { return e.primary == 0 && e.secondary == 0; });
    return elements;
}

// A locale that reorders scripts (Cyrillic before Latin, ...) moves the first byte of their
// primary weights, which the collation elements do not show and the sort keys do: the first
// byte of the key of a character (or contraction) of one element is its weight's first byte,
// moved. The moves
// seen are applied to every weight of the order.
std::vector<int> reorderingOf(const UCollator* collator, const Table& table) {
    UErrorCode status = U_ZERO_ERROR;
    if (ucol_getReorderCodes(collator, nullptr, 0, &status) <= 0) return {};
    std::vector<int> moved(256, -1);
    for (const auto& [text, elements] : table) {
        if (elements.size() != 1 || elements[0].primary == 0) continue;
        std::uint8_t key[64];
        if (ucol_getSortKey(collator, reinterpret_cast<const UChar*>(text.data()), static_cast<int32_t>(text.size()), key,
                            sizeof key) <= 0)
            continue;
        const int lead = static_cast<int>(elements[0].primary >> 24);
        if (moved[lead] >= 0 && moved[lead] != key[0])
            std::fprintf(stderr, "the first byte %02X moves to two places in a reordering\n", lead);
        moved[lead] = key[0];
    }
    for (const auto& [text, elements] : table)
        for (const CollationElement& element : elements)
            if (element.primary != 0 && moved[element.primary >> 24] < 0)
                std::fprintf(stderr, "the first byte %02X of a reordered weight is not known (U+%04X)\n",
                             element.primary >> 24, text[0]);
    // A first byte that no weight of the tables has stays where it is.
    for (int lead = 0; lead < 256; ++lead)
        if (moved[lead] < 0) moved[lead] = lead;
    return moved;
}

// The order of a locale: its elements of the characters, of its contractions and of `texts`.
Order orderOf(const char* locale, const std::set<char16_t>& characters, const std::vector<std::u16string>& texts = {}) {
    UErrorCode status = U_ZERO_ERROR;
    UCollator* collator = ucol_open(locale, &status);
    Order order;
    order.backwardsSecondary = ucol_getAttribute(collator, UCOL_FRENCH_COLLATION, &status) == UCOL_ON;
    order.normalizes = ucol_getAttribute(collator, UCOL_NORMALIZATION_MODE, &status) == UCOL_ON;
    if (ucol_getAttribute(collator, UCOL_ALTERNATE_HANDLING, &status) == UCOL_SHIFTED)
        order.variableTop = ucol_getVariableTop(collator, &status);
    for (char16_t c : characters) order.table[std::u16string(1, c)] = elementsOf(collator, std::u16string(1, c));
    USet* contractions = uset_openEmpty();
    // With the mappings that depend on the character before (Catalan "l·"), as contractions of both.
    ucol_getContractionsAndExpansions(collator, contractions, nullptr, true, &status);
    const int32_t count = uset_getItemCount(contractions);
    for (int32_t item = 0; item < count; ++item) {
        UChar32 start = 0, end = 0;
        UChar text[16];
        UErrorCode itemStatus = U_ZERO_ERROR;
        const int32_t length = uset_getItem(contractions, item, &start, &end, text, 16, &itemStatus);
        if (U_FAILURE(itemStatus) || length < 2) continue;
        const std::u16string contraction(reinterpret_cast<const char16_t*>(text), static_cast<std::size_t>(length));
        if (std::all_of(contraction.begin(), contraction.end(), [&](char16_t c) { return characters.count(c) != 0; }))
            order.table[contraction] = elementsOf(collator, contraction);
    }
    uset_close(contractions);
    for (const std::u16string& text : texts)
        if (!order.table.count(text)) order.table[text] = elementsOf(collator, text);
    order.moved = reorderingOf(collator, order.table);
    ucol_close(collator);
    return order;
}

// The entries of `order` that differ from `base`.
Order differences(const Order& order, const Order& base) {
    Order out;
    out.backwardsSecondary = order.backwardsSecondary;
    out.moved = order.moved;
    out.variableTop = order.variableTop;
    out.normalizes = order.normalizes;
    for (const auto& [text, elements] : order.table) {
        auto found = base.table.find(text);
        if (found == base.table.end() || found->second != elements) out.table[text] = elements;
    }
    return out;
}

bool sameOrder(const Order& a, const Order& b) {
    return a.table == b.table && a.backwardsSecondary == b.backwardsSecondary && a.moved == b.moved &&
           a.variableTop == b.variableTop && a.normalizes == b.normalizes;
}

std::string hex(std::uint32_t value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%0*X", digits, value);
    return text;
}

// Prints the lists of entries and elements of an order's table.
void printTable(const std::string& name, const Order& order) {
    std::string entries, elements;
    std::size_t count = 0;
    for (const auto& [text, own] : order.table) {
        if (text.size() > 4) std::fprintf(stderr, "a contraction of more than 4 characters in %s\n", name.c_str());
        entries += "    {{";
        for (std::size_t i = 0; i < text.size(); ++i) entries += (i ? ", " : "") + hex(text[i], 4);
        entries += "}, " + std::to_string(text.size()) + ", " + std::to_string(count) + ", " + std::to_string(own.size()) + "},\n";
        for (const CollationElement& element : own)
            elements += "    {" + hex(element.primary, 8) + ", " + hex(element.secondary, 4) + "},\n";
        count += own.size();
    }
    if (count > 0xFFFF) std::fprintf(stderr, "too many elements in %s\n", name.c_str());
    if (!elements.empty()) std::printf("constexpr CollationElement k%sElements[] = {\n%s};\n", name.c_str(), elements.c_str());
    if (!entries.empty()) std::printf("constexpr CollationEntry k%sEntries[] = {\n%s};\n\n", name.c_str(), entries.c_str());
}

// Prints the moves of the first bytes of an order's reordering.
void printReordering(const std::string& name, const Order& order) {
    std::printf("constexpr std::uint8_t k%sFirstBytes[256] = {", name.c_str());
    for (int lead = 0; lead < 256; ++lead)
        std::printf("%s%s,", lead % 16 ? " " : "\n    ", hex(static_cast<std::uint32_t>(order.moved[lead]), 2).c_str());
    std::printf("\n};\n\n");
}

// The name of a table's list in the generated file, or {} for an empty one.
std::string listName(const std::string& name, const char* list, bool empty) {
    return empty ? std::string("{}") : "k" + name + list;
}

}  // namespace

int main() {
    const std::set<char16_t> characters = codePageCharacters();
    const Order root = orderOf("", characters);
    std::vector<std::string> locales;
    for (int32_t i = 0; i < ucol_countAvailable(); ++i) locales.push_back(ucol_getAvailable(i));
    // The orders the database's sort orders name, as ICU resolves their names.
    for (const char* locale : {"en_US", "cs_CZ", "de_DE", "fr_FR", "it_IT", "es_ES", "pl_PL", "hu_HU", "sk_SK", "ru_RU",
                               "sv_SE", "da_DK", "nl_NL", "nb_NO", "fi_FI", "tr_TR", "el_GR", "bg_BG", "hr_HR", "ro_RO",
                               "sl_SI", "uk_UA", "et_EE", "lv_LV", "lt_LT", "is_IS", "he_IL", "ar_SA", "th_TH", "vi_VN",
                               "ja_JP", "ko_KR", "zh_CN", "zh_TW"})
        locales.push_back(locale);
    std::sort(locales.begin(), locales.end());
    locales.erase(std::unique(locales.begin(), locales.end()), locales.end());

    // A locale is written when its order differs from the one its name falls back to.
    std::map<std::string, Order> written;
    std::map<std::string, Order> all;
    const auto fallbackOf = [&](std::string locale) -> const Order& {
        while (true) {
            const std::size_t cut = locale.rfind('_');
            if (cut == std::string::npos) return root;
            locale.erase(cut);
            if (auto found = all.find(locale); found != all.end()) return found->second;
        }
    };
    // A contraction of the root that a locale lacks is given the locale's elements of its text.
    std::vector<std::u16string> rootContractions;
    for (const auto& [text, elements] : root.table)
        if (text.size() > 1) rootContractions.push_back(text);
    for (const std::string& locale : locales) all[locale] = orderOf(locale.c_str(), characters, rootContractions);
    for (const std::string& locale : locales)
        if (!sameOrder(all[locale], fallbackOf(locale))) written[locale] = all[locale];

    std::printf("// SPDX-License-Identifier: GPL-3.0-or-later\n");
    std::printf("// Generated by tools/collation-tables/make_collation_tables.cpp from the collators of ICU %s\n",
                U_ICU_VERSION);
    std::printf("// (see the program for the source); do not edit.\n");
    std::printf("#include \"platform/collation_tables.h\"\n\nnamespace kolmar::platform {\n\nnamespace {\n\n");
    printTable("Root", root);
    // Locales of the same table (or reordering) share the lists of the first of them.
    struct Names {
        std::string table;
        std::string reordering;
    };
    std::vector<std::pair<std::string, Names>> names;
    std::map<std::string, Order> tables;
    std::vector<std::pair<Table, std::string>> tableNames;
    std::map<std::vector<int>, std::string> reorderingNames;
    for (const auto& [locale, order] : written) {
        std::string name = locale;
        std::replace(name.begin(), name.end(), '_', 'X');
        name.erase(std::remove(name.begin(), name.end(), '@'), name.end());
        tables[locale] = differences(order, root);
        const Table& own = tables[locale].table;
        auto table = std::find_if(tableNames.begin(), tableNames.end(), [&](const auto& named) { return named.first == own; });
        if (table == tableNames.end()) {
            printTable(name, tables[locale]);
            table = tableNames.insert(tableNames.end(), {tables[locale].table, name});
        }
        std::string reordering;
        if (!order.moved.empty()) {
            const auto [moves, newMoves] = reorderingNames.emplace(order.moved, name);
            if (newMoves) printReordering(name, tables[locale]);
            reordering = moves->second;
        }
        names.push_back({locale, {table->second, reordering}});
    }
    std::printf("constexpr CollationTable kTailorings[] = {\n");
    for (const auto& [locale, name] : names) {
        bool noElements = true;
        for (const auto& entry : tables[locale].table) noElements = noElements && entry.second.empty();
        std::printf("    {\"%s\", %s, %s, %s, %s, %s, %s},\n", locale.c_str(),
                    written[locale].backwardsSecondary ? "true" : "false",
                    listName(name.table, "Entries", tables[locale].table.empty()).c_str(),
                    listName(name.table, "Elements", noElements).c_str(),
                    name.reordering.empty() ? "nullptr" : ("k" + name.reordering + "FirstBytes").c_str(),
                    hex(tables[locale].variableTop, 8).c_str(), tables[locale].normalizes ? "true" : "false");
    }
    std::printf("};\n\n}  // namespace\n\n");
    std::printf("const CollationTable& rootCollation() {\n");
    std::printf("    static constexpr CollationTable kRootTable{\"\", %s, kRootEntries, kRootElements, nullptr, 0, %s};\n",
                root.backwardsSecondary ? "true" : "false", root.normalizes ? "true" : "false");
    std::printf("    return kRootTable;\n}\n\n");
    std::printf("std::span<const CollationTable> collationTailorings() { return kTailorings; }\n\n");
    std::printf("int combiningClass(char16_t c) {\n    switch (c) {\n");
    for (char16_t c : characters)
        if (const int ccc = u_getCombiningClass(c)) std::printf("        case %s: return %d;\n", hex(c, 4).c_str(), ccc);
    std::printf("        default: return 0;\n    }\n}\n\n");
    std::printf("}  // namespace kolmar::platform\n");
    return 0;
}
