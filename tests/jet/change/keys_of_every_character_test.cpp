// SPDX-License-Identifier: GPL-3.0-or-later
// Table keys put into the region fixture with a key for every character of the Windows code
// pages 1250 to 1258: read back by libmdb, by mdb-reader and by the project's reader, and its
// primary key walked as a tree, one entry per row in the order of their keys; two values of one
// key refused.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>

#include "jet/change/table_replacement.h"
#include "jet/format/catalog.h"
#include "jet/format/general_sort_key.h"
#include "jet/format/page_channel.h"
#include "jet/store/database.h"
#include "platform/code_page.h"
#include "platform/unicode_text.h"
#include "support/index_tree.h"
#include "support/jet_support.h"
#include "support/keys_table.h"
#include "support/libmdb_reader.h"
#include "support/mdb_reader.h"
#include "support/test_support.h"

namespace kolmar::jet {
namespace {

// Every character of the code pages (the NUL apart, which ends a text), each once.
std::vector<std::u16string> codePageCharacters() {
    std::set<std::u16string> characters;
    for (int codePage = 1250; codePage <= 1258; ++codePage)
        for (int byte = 1; byte < 0x100; ++byte) {
            const std::string text = platform::codePageToUtf8(std::string(1, static_cast<char>(byte)), codePage);
            characters.insert(platform::utf16FromUtf8(text).value());
        }
    return {characters.begin(), characters.end()};
}

// The text as mdb-reader's rows give it: a string of JSON.stringify.
std::string jsonString(const std::string& utf8) {
    std::string out = "\"";
    for (char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            static const char* const shortForms[] = {"b", "t", "n", nullptr, "f", "r"};
            const char* shortForm = byte >= 8 && byte <= 13 ? shortForms[byte - 8] : nullptr;
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "u%04x", byte);
            out += '\\';
            out += shortForm ? shortForm : escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

TEST(KeysOfEveryCharacter, ReadBackAndTheirIndexListsThemInKeyOrder) {
    // A key of ten characters for each character: the character between letters, then a
    // number that keeps every key apart (a character may weigh as nothing, or as another).
    std::vector<std::u16string> values;
    std::vector<std::string> utf8;
    for (const std::u16string& character : codePageCharacters()) {
        char number[8];
        std::snprintf(number, sizeof number, "%04zu", values.size());
        const std::u16string value = u"A" + character + u"B" + *platform::utf16FromUtf8(number) + u"   ";
        values.push_back(value.substr(0, 10));
        utf8.push_back(platform::utf8FromUtf16(values.back()));
    }
    ASSERT_GT(values.size(), 500u);
    for (const char* required : {"\xC5\xBD", "\xC3\x89", "\xC3\x9F", "-", "/"})
        EXPECT_TRUE(std::any_of(utf8.begin(), utf8.end(), [&](const std::string& v) { return v.find(required) == 1; }))
            << required;

    kolmar::test::TempDir dir;
    const std::string text = kolmar::test::readFile(jet::test::regionDatabase());
    const format::Bytes before(text.begin(), text.end());
    const format::Bytes after = change::replaceTable(before, "nd.mdb", test::keysTable(), test::keyRows(values), 45000.0).applyTo(before);
    const std::filesystem::path file = dir / "nd.mdb";
    kolmar::test::writeFile(file, std::string(after.begin(), after.end()));

    std::vector<std::string> sorted = utf8;
    std::sort(sorted.begin(), sorted.end());
    std::vector<std::string> byLibmdb;
    for (const auto& row : test::readWithLibmdb(file, "keys").rows) byLibmdb.push_back(std::get<std::string>(row.at(0)));
    std::sort(byLibmdb.begin(), byLibmdb.end());
    EXPECT_EQ(byLibmdb, sorted);

    std::vector<std::string> expectedJson, byMdbReader = test::rowsByMdbReader(file, "keys");
    for (const std::string& value : sorted) expectedJson.push_back("[" + jsonString(value) + "]");
    std::sort(expectedJson.begin(), expectedJson.end());
    std::sort(byMdbReader.begin(), byMdbReader.end());
    EXPECT_EQ(byMdbReader, expectedJson);

    // The project's reader (its texts come in one ANSI code page, which cannot hold them all):
    // every row.
    {
        Database database;
        jet::test::openFile(database, file.string());
        EXPECT_EQ(database.selectTable("keys", "klic")->rowCount(), values.size());
    }

    // The index: every row once, in the order of the keys of their values.
    format::PageReader pages(after, "nd.mdb");
    std::uint32_t definition = 0;
    for (const format::CatalogEntry& entry : format::catalogEntries(pages, format::readCatalogDefinition(pages)))
        if (entry.name == "keys") definition = entry.definitionPage();
    ASSERT_NE(definition, 0u);
    const test::IndexTree tree = test::walkIndex(after, test::indexRoots(after, definition).at(0), definition);
    EXPECT_GT(tree.leaves.size(), 1u);
    std::vector<format::Bytes> walked;
    for (const format::Bytes& entry : tree.leafEntries) walked.emplace_back(entry.begin(), entry.end() - 4);
    std::vector<format::Bytes> keys;
    for (const std::u16string& value : values) keys.push_back(format::generalSortKey(value).value());
    std::sort(keys.begin(), keys.end());
    EXPECT_TRUE(std::adjacent_find(keys.begin(), keys.end()) == keys.end()) << "two values of one key";
    EXPECT_EQ(walked, keys);
}

TEST(KeysOfEveryCharacter, TwoValuesOfOneKeyAreRefusedNamingTheirRows) {
    // The unique index could not hold both: Jet holds "STRAßE" and "strasse" equal.
    const std::string text = kolmar::test::readFile(jet::test::regionDatabase());
    const format::Bytes before(text.begin(), text.end());
    EXPECT_EQ(kolmar::test::errorOf([&] {
                  change::replaceTable(before, "nd.mdb", test::keysTable(), test::keyRows({u"STRA\u00DFE", u"ABC", u"strasse   "}),
                               45000.0);
              }),
              "Row 3 of table \"keys\" has the key of row 1 in its unique index \"PrimaryKey\" (the General sort order "
              "holds their values equal)");
}

}  // namespace
}  // namespace kolmar::jet
