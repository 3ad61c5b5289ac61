// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// In-memory working tables: ordered lists of records with typed fields (integer, double,
// text cut to a width). Fields start unset and read as 0, 0.0 or "". Each record carries a
// hidden sequence number that breaks ties of the sort. Sorting precomputes one byte key
// per record (locale collation keys for texts), so the collator is not called per
// comparison.

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/byte_key.h"

namespace kolmar::platform {
class TextCollator;
}

namespace kolmar::navdata {

enum class FieldKind { Integer, Double, Text };

struct FieldDef {
    std::string name;
    FieldKind kind;
    int width = 0;  // text fields only
};

class WorkTable {
public:
    WorkTable(std::string name, std::vector<FieldDef> fields);

    const std::string& name() const { return name_; }

    // A closed table opens empty; opening an open table changes nothing.
    void open();
    // Discards every record.
    void close();
    bool active() const { return active_; }

    // Adds a new record at the end of the current order; it becomes the current record.
    void append();

    // The index of a field by name; raises an error naming the field and table when unknown.
    int fieldIndex(std::string_view name) const;

    void setInteger(int field, std::int32_t value);
    void setDouble(int field, double value);
    void setText(int field, std::string_view value);  // cut to the field's width
    void takeText(int field, std::string&& value);    // as setText, the text moved in
    bool isSet(int field) const;
    std::int32_t asInteger(int field) const;
    double asDouble(int field) const;
    const std::string& asText(int field) const;

    void setInteger(std::string_view field, std::int32_t value) { setInteger(fieldIndex(field), value); }
    void setDouble(std::string_view field, double value) { setDouble(fieldIndex(field), value); }
    void setText(std::string_view field, std::string_view value) { setText(fieldIndex(field), value); }
    std::int32_t asInteger(std::string_view field) const { return asInteger(fieldIndex(field)); }
    double asDouble(std::string_view field) const { return asDouble(fieldIndex(field)); }
    const std::string& asText(std::string_view field) const { return asText(fieldIndex(field)); }

    void first();
    void next();
    bool eof() const;
    int recordCount() const;

    // The place of the current record in the current order, to come back to after a walk;
    // valid until the table is sorted, closed or opened.
    using Bookmark = std::size_t;
    Bookmark bookmark() const { return position_; }
    void gotoBookmark(Bookmark mark) { position_ = mark < records_.size() ? mark : records_.size(); }

    // Sorts ascending on a list of fields such as "typ;name": unset before set, numbers by
    // value, texts by the collator (letter case ignored), then by sequence number. The
    // current record stays the same record.
    void sort(std::string_view fieldList, const platform::TextCollator& collator);
    void sort(std::string_view fieldList);  // with the user's collator

    // Finds a record whose whole text field equals `key` exactly: the current record when
    // it matches, else the first match from the first record; when none matches the table
    // stays where it was. The first record of each text is looked up in an index of the
    // field, so that a lookup does not walk the table.
    bool locate(int field, std::string_view key);
    bool locate(std::string_view field, std::string_view key) { return locate(fieldIndex(field), key); }

private:
    struct Cell {
        std::string text;  // text fields
        union {
            std::int64_t integer = 0;  // integer fields
            double real;               // double fields
        };
        bool set = false;
    };
    struct Record {
        std::uint64_t sequence;
        Cell* cells;  // one per field, in cellBlocks_
    };

    // Refuse a field number the table does not have, and a use the field's kind does not allow.
    void checkFieldNumber(int field) const;
    [[noreturn]] void failOnField(int field, std::string_view what) const;
    Record& current();
    const Record& current() const;
    const Cell& cell(int field) const;
    Cell& mutableCell(int field, FieldKind kind);
    // The width of a text field (checked before by mutableCell), and the end of setting its cell.
    std::size_t textWidth(int field) const;
    void textSet(int field, Cell& c);

    // Sorting: each record gets one byte key; each field's part of it is prefix-free (a
    // marker, then a fixed-length number or a zero-terminated collation key), so the parts
    // concatenate. A stretch of records is sorted by its entries, whose keys lie in one buffer.
    struct SortEntry {
        platform::ByteKey key;
        std::uint32_t index;  // in records_
    };
    struct SortedPart {
        std::string keys;
        std::vector<SortEntry> entries;
    };
    void sortRecords(const std::vector<int>& order, const std::vector<bool>& asciiKeys,
                     const platform::TextCollator& collator, std::size_t first, std::size_t last,
                     SortedPart& part) const;
    bool sortsBefore(const SortEntry& a, const SortEntry& b) const;

    // Records and their cells are kept in blocks that never move, so that a table of many
    // records costs few allocations; the order is a list of references to them.
    void discardRecords();
    std::string name_;
    std::vector<FieldDef> fields_;
    std::deque<Record> recordStore_;                  // in the order added
    std::vector<std::unique_ptr<Cell[]>> cellBlocks_;
    Cell* freeCells_ = nullptr;  // the unused cells of the last block
    std::size_t freeCellCount_ = 0;
    std::vector<Record*> records_;  // in the current order
    std::size_t position_ = 0;
    std::uint64_t nextSequence_ = 0;
    bool active_ = false;

    // The position of the first record of each text of field `indexedField_`, for the
    // records before `indexedRecords_`; records appended later join it on the next locate.
    // Changing that field in any record, sorting, opening and closing discard it.
    void discardIndex();
    int indexedField_ = -1;
    std::size_t indexedRecords_ = 0;
    std::unordered_map<std::string, std::size_t> firstRecord_;
};

// The working tables of the conversion, with their field layouts.
// typ, lat, lon, elev, freq, dist, flags, id(8), name(40); the X-Plane 11/12 layouts, which
// never cut a name, ask for a wider name.
WorkTable makeNavxpTable(int nameWidth = 40);
WorkTable makeIlocTable();   // id(15), lat, lon, hdg, ident(8), elev
WorkTable makeIgsTable();    // id(15), lat, lon, ident(8), elev
WorkTable makeIdmeTable();   // id(15), lat, lon, ident(8), bias, elev
// key(6), key1(5): the ident keys of the ends, av(30): the first characters of the names, level
// (1 low, 2 high), group: the place in ConversionState::airwayGroups of the group whose segment
// of that level the record stands for.
WorkTable makeAirMTable();

}  // namespace kolmar::navdata
