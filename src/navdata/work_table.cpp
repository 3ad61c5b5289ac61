// SPDX-License-Identifier: GPL-3.0-or-later
#include "navdata/work_table.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>
#include <cstring>
#include <future>
#include <limits>

#include "platform/ascii_text.h"
#include "platform/code_page.h"
#include "platform/collation.h"
#include "platform/error.h"
#include "platform/parallel_work.h"
#include "platform/side_by_side.h"

namespace kolmar::navdata {

namespace {

using platform::appendBigEndian;

// Markers in front of each field's part of a sort key: an unset field sorts first.
constexpr char kUnset = 0;
constexpr char kSet = 1;

const std::string kEmptyText;

constexpr std::size_t kCellsPerBlock = 4096;

}  // namespace

WorkTable::WorkTable(std::string name, std::vector<FieldDef> fields)
    : name_(std::move(name)), fields_(std::move(fields)) {}

void WorkTable::open() {
    if (active_) return;
    discardRecords();
    active_ = true;
}

void WorkTable::close() {
    discardRecords();
    active_ = false;
}

void WorkTable::discardRecords() {
    records_.clear();
    recordStore_.clear();
    cellBlocks_.clear();
    freeCells_ = nullptr;
    freeCellCount_ = 0;
    position_ = 0;
    discardIndex();
}

void WorkTable::discardIndex() {
    indexedField_ = -1;
    indexedRecords_ = 0;
    firstRecord_.clear();
}

void WorkTable::append() {
    if (!active_) throw Error("Cannot add a record to table " + name_ + ": the table is not open");
    const std::size_t cells = fields_.size();
    if (freeCellCount_ < cells) {
        const std::size_t blockCells = std::max<std::size_t>(cells, kCellsPerBlock);
        cellBlocks_.push_back(std::make_unique<Cell[]>(blockCells));
        freeCells_ = cellBlocks_.back().get();
        freeCellCount_ = blockCells;
    }
    recordStore_.push_back(Record{nextSequence_++, freeCells_});
    freeCells_ += cells;
    freeCellCount_ -= cells;
    records_.push_back(&recordStore_.back());
    position_ = records_.size() - 1;
}

int WorkTable::fieldIndex(std::string_view name) const {
    for (std::size_t i = 0; i < fields_.size(); ++i)
        if (platform::equalsIgnoringCase(fields_[i].name, name)) return static_cast<int>(i);
    throw Error("Field '" + std::string(name) + "' not found in table " + name_);
}

WorkTable::Record& WorkTable::current() {
    if (position_ >= records_.size())
        throw Error("Table " + name_ + " has no current record to set a field of");
    return *records_[position_];
}

const WorkTable::Record& WorkTable::current() const {
    return const_cast<WorkTable*>(this)->current();
}

void WorkTable::checkFieldNumber(int field) const {
    if (field < 0 || static_cast<std::size_t>(field) >= fields_.size())
        throw Error("Table " + name_ + " has no field number " + std::to_string(field));
}

void WorkTable::failOnField(int field, std::string_view what) const {
    throw Error("Field '" + fields_[static_cast<std::size_t>(field)].name + "' of table " + name_ + " " +
                std::string(what));
}

const WorkTable::Cell& WorkTable::cell(int field) const {
    checkFieldNumber(field);
    // Off the records (an empty table, or past the last one) every field reads as unset.
    static const Cell unset{};
    if (position_ >= records_.size()) return unset;
    return records_[position_]->cells[static_cast<std::size_t>(field)];
}

WorkTable::Cell& WorkTable::mutableCell(int field, FieldKind kind) {
    checkFieldNumber(field);
    const FieldDef& def = fields_[static_cast<std::size_t>(field)];
    if (def.kind != kind) {
        static const char* const kinds[] = {"an integer", "a double", "a text"};
        failOnField(field, std::string("is not ") + kinds[static_cast<int>(kind)] + " field");
    }
    return current().cells[static_cast<std::size_t>(field)];
}

void WorkTable::setInteger(int field, std::int32_t value) {
    Cell& c = mutableCell(field, FieldKind::Integer);
    c.integer = value;
    c.set = true;
}

void WorkTable::setDouble(int field, double value) {
    Cell& c = mutableCell(field, FieldKind::Double);
    c.real = value;
    c.set = true;
}

void WorkTable::setText(int field, std::string_view value) {
    Cell& c = mutableCell(field, FieldKind::Text);
    c.text.assign(value.substr(0, textWidth(field)));
    textSet(field, c);
}

void WorkTable::takeText(int field, std::string&& value) {
    Cell& c = mutableCell(field, FieldKind::Text);
    value.resize(std::min(value.size(), textWidth(field)));
    c.text = std::move(value);
    textSet(field, c);
}

std::size_t WorkTable::textWidth(int field) const {
    return static_cast<std::size_t>(std::max(0, fields_[static_cast<std::size_t>(field)].width));
}

void WorkTable::textSet(int field, Cell& c) {
    c.set = true;
    if (field == indexedField_) discardIndex();
}

bool WorkTable::isSet(int field) const { return cell(field).set; }

// Reading follows the field's own kind, so that an integer field read as a double (or the
// other way round) gives its value, as the datasets' field conversions do.
std::int32_t WorkTable::asInteger(int field) const {
    const Cell& c = cell(field);
    if (!c.set) return 0;
    switch (fields_[static_cast<std::size_t>(field)].kind) {
    case FieldKind::Integer:
        return static_cast<std::int32_t>(c.integer);
    case FieldKind::Double: {
        const double rounded = std::nearbyint(c.real);  // halves to even
        if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0))
            failOnField(field, "does not hold an integer value");
        return static_cast<std::int32_t>(rounded);
    }
    case FieldKind::Text:
        break;
    }
    failOnField(field, "is a text field");
}

double WorkTable::asDouble(int field) const {
    const Cell& c = cell(field);
    if (!c.set) return 0.0;
    switch (fields_[static_cast<std::size_t>(field)].kind) {
    case FieldKind::Integer:
        return static_cast<double>(c.integer);
    case FieldKind::Double:
        return c.real;
    case FieldKind::Text:
        break;
    }
    failOnField(field, "is a text field");
}

const std::string& WorkTable::asText(int field) const {
    const Cell& c = cell(field);
    if (fields_[static_cast<std::size_t>(field)].kind != FieldKind::Text)
        failOnField(field, "is not a text field");
    return c.set ? c.text : kEmptyText;
}

void WorkTable::first() { position_ = 0; }

void WorkTable::next() {
    if (position_ < records_.size()) ++position_;
}

bool WorkTable::eof() const { return position_ >= records_.size(); }

int WorkTable::recordCount() const { return static_cast<int>(records_.size()); }

void WorkTable::sort(std::string_view fieldList) { sort(fieldList, platform::userCollator()); }

void WorkTable::sort(std::string_view fieldList, const platform::TextCollator& collator) {
    // The field list is checked even when there is nothing to sort, so that a wrong name
    // shows at once.
    std::vector<int> order;
    while (true) {
        const std::size_t semicolon = fieldList.find(';');
        const std::string_view name = platform::trimBlanks(fieldList.substr(0, semicolon));
        if (!name.empty()) order.push_back(fieldIndex(name));
        if (semicolon == std::string_view::npos) break;
        fieldList.remove_prefix(semicolon + 1);
    }
    if (!active_ || records_.empty()) return;

    // A text field whose values are all ASCII takes the collator's short ASCII keys, when the
    // locale has them; the keys of one field are then all of the same kind.
    std::vector<bool> asciiKeys(fields_.size(), false);
    bool fullKeys = false;
    for (const int field : order) {
        const std::size_t f = static_cast<std::size_t>(field);
        if (fields_[f].kind != FieldKind::Text) continue;
        asciiKeys[f] = collator.hasAsciiSortKeys() && std::all_of(records_.begin(), records_.end(), [f](const Record* record) {
            const std::string& text = record->cells[f].text;
            return platform::isAscii(text);
        });
        fullKeys = fullKeys || !asciiKeys[f];
    }

    // Many records are sorted in two halves side by side (full collation keys with a copy of
    // the collator), and the halves merged.
    const std::size_t count = records_.size();
    std::vector<SortedPart> parts(platform::stretchesFor(count, 2));
    const auto sortPart = [&](std::size_t part, const platform::TextCollator& partCollator) {
        const std::size_t first = count * part / parts.size();
        const std::size_t last = count * (part + 1) / parts.size();
        sortRecords(order, asciiKeys, partCollator, first, last, parts[part]);
    };
    if (parts.size() == 2) {
        std::unique_ptr<platform::TextCollator> copied;
        bool sideBySide = true;
        if (fullKeys) {
            try {
                copied = collator.copy();
            } catch (const Error&) {
                sideBySide = false;  // both halves on this thread, with the one collator
            }
        }
        const platform::TextCollator& secondCollator = copied ? *copied : collator;
        const auto sortSecond = [&] { sortPart(1, secondCollator); };
        std::future<void> second =
            sideBySide ? platform::startBeside(sortSecond) : std::async(std::launch::deferred, sortSecond);
        sortPart(0, collator);
        second.get();
    } else {
        sortPart(0, collator);
    }
    std::vector<SortEntry> entries;
    if (parts.size() == 2) {
        entries.resize(count);
        std::merge(parts[0].entries.begin(), parts[0].entries.end(), parts[1].entries.begin(), parts[1].entries.end(),
                   entries.begin(), [this](const SortEntry& a, const SortEntry& b) { return sortsBefore(a, b); });
    } else {
        entries = std::move(parts[0].entries);
    }

    // The records move as references; the current record stays the same record.
    const bool onRecord = position_ < records_.size();
    std::vector<Record*> sorted;
    sorted.reserve(records_.size());
    std::size_t newPosition = records_.size();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (onRecord && entries[i].index == position_) newPosition = i;
        sorted.push_back(records_[entries[i].index]);
    }
    records_ = std::move(sorted);
    position_ = newPosition;
    discardIndex();
}

void WorkTable::sortRecords(const std::vector<int>& order, const std::vector<bool>& asciiKeys,
                            const platform::TextCollator& collator, std::size_t first, std::size_t last,
                            SortedPart& part) const {
    assert(first <= last && last <= records_.size() && last <= 0xFFFFFFFFu);  // record numbers take 32 bits
    std::vector<std::size_t> starts;
    starts.reserve(last - first + 1);
    std::string& key = part.keys;
    for (std::size_t i = first; i < last; ++i) {
        starts.push_back(key.size());
        const Record* record = records_[i];
        for (const int field : order) {
            const Cell& c = record->cells[static_cast<std::size_t>(field)];
            if (!c.set) {
                key += kUnset;
                continue;
            }
            key += kSet;
            switch (fields_[static_cast<std::size_t>(field)].kind) {
            case FieldKind::Integer:
                appendBigEndian(key, platform::orderedIntegerBits(static_cast<std::int32_t>(c.integer), 4), 4);
                break;
            case FieldKind::Double: {
                // -0 equals 0; every NaN is the same, after every number.
                const double v = c.real == 0.0 ? 0.0 : c.real;
                appendBigEndian(key, platform::orderedDoubleBits(std::isnan(v) ? std::numeric_limits<double>::quiet_NaN() : v), 8);
                break;
            }
            case FieldKind::Text:
                key += asciiKeys[static_cast<std::size_t>(field)] ? collator.asciiSortKey(c.text)
                                                                   : collator.sortKeyAnsi(c.text);
                break;
            }
        }
    }
    starts.push_back(key.size());
    part.entries.reserve(last - first);
    for (std::size_t i = first; i < last; ++i) {
        const std::string_view recordKey =
            std::string_view(key).substr(starts[i - first], starts[i - first + 1] - starts[i - first]);
        part.entries.push_back(SortEntry{platform::ByteKey::of(recordKey), static_cast<std::uint32_t>(i)});
    }
    std::sort(part.entries.begin(), part.entries.end(),
              [this](const SortEntry& a, const SortEntry& b) { return sortsBefore(a, b); });
}

bool WorkTable::sortsBefore(const SortEntry& a, const SortEntry& b) const {
    const int c = compare(a.key, b.key);
    return c != 0 ? c < 0 : records_[a.index]->sequence < records_[b.index]->sequence;
}

bool WorkTable::locate(int field, std::string_view key) {
    checkFieldNumber(field);
    if (fields_[static_cast<std::size_t>(field)].kind != FieldKind::Text)
        failOnField(field, "is not a text field");
    if (records_.empty()) return false;
    const std::size_t f = static_cast<std::size_t>(field);
    // An unset field reads as the empty text.
    auto textOf = [f](const Record& r) -> const std::string& {
        const Cell& c = r.cells[f];
        return c.set ? c.text : kEmptyText;
    };
    if (position_ < records_.size() && textOf(*records_[position_]) == key) return true;
    if (indexedField_ != field) {
        discardIndex();
        indexedField_ = field;
    }
    for (; indexedRecords_ < records_.size(); ++indexedRecords_)
        firstRecord_.try_emplace(textOf(*records_[indexedRecords_]), indexedRecords_);
    const auto found = firstRecord_.find(std::string(key));
    if (found == firstRecord_.end()) return false;
    position_ = found->second;
    return true;
}

namespace {

FieldDef integerField(const char* name) { return {name, FieldKind::Integer, 0}; }
FieldDef doubleField(const char* name) { return {name, FieldKind::Double, 0}; }
FieldDef textField(const char* name, int width) { return {name, FieldKind::Text, width}; }

}  // namespace

WorkTable makeNavxpTable(int nameWidth) {
    return WorkTable("navxp", {integerField("typ"), doubleField("lat"), doubleField("lon"), integerField("elev"),
                               integerField("freq"), integerField("dist"), doubleField("flags"),
                               textField("id", 8), textField("name", nameWidth)});
}

WorkTable makeIlocTable() {
    return WorkTable("iloc", {textField("id", 15), doubleField("lat"), doubleField("lon"), doubleField("hdg"),
                              textField("ident", 8), integerField("elev")});
}

WorkTable makeIgsTable() {
    return WorkTable("igs", {textField("id", 15), doubleField("lat"), doubleField("lon"), textField("ident", 8),
                             integerField("elev")});
}

WorkTable makeIdmeTable() {
    return WorkTable("idme", {textField("id", 15), doubleField("lat"), doubleField("lon"), textField("ident", 8),
                              doubleField("bias"), integerField("elev")});
}

WorkTable makeAirMTable() {
    return WorkTable("air_m", {textField("key", 6), textField("key1", 5), textField("av", 30), integerField("level"),
                              integerField("group")});
}

}  // namespace kolmar::navdata
