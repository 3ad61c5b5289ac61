// SPDX-License-Identifier: GPL-3.0-or-later
#include "jet/change/table_replacement.h"

#include <algorithm>
#include <bit>
#include <optional>
#include <set>
#include <stdexcept>
#include <utility>

#include "jet/change/page_ownership.h"
#include "jet/change/relationship_check.h"
#include "jet/change/size_limit.h"
#include "jet/create/table_builder.h"
#include "jet/format/catalog.h"
#include "jet/format/change_refusal.h"
#include "jet/format/data_page.h"
#include "jet/format/header_page.h"
#include "jet/format/index_pages.h"
#include "jet/format/long_value.h"
#include "jet/format/object_properties.h"
#include "jet/format/page_channel.h"
#include "jet/format/row_codec.h"
#include "jet/format/table_definition.h"
#include "jet/format/table_rows.h"
#include "jet/format/text_codec.h"
#include "jet/format/usage_map.h"
#include "platform/ascii_text.h"
#include "platform/error.h"
#include "platform/unicode_text.h"

namespace kolmar::jet::change {

namespace {

using format::kAceInheritable;
using format::kAceObjectId;
using format::kAceRights;
using format::kAceSid;
using format::kCatalogDateCreate;
using format::kCatalogDateUpdate;
using format::kCatalogName;
using format::kCatalogOwner;

class Change {
public:
    Change(std::span<const std::uint8_t> image, const std::string& displayName)
        : image_(image), name_(displayName), pages_(image, displayName), file_(image) {}

    ChangedFile run(const format::TableDefinition& table, const std::vector<std::vector<format::Cell>>& rows, double timestamp);

private:
    [[noreturn]] void refuse(const std::string& reason) const {
        throw format::changeRefusal(name_, reason);
    }
    [[noreturn]] void damaged(const std::string& detail) const { throw format::damagedFile(name_, detail); }
    // Adds an entry for the new table to an index of a system table, the index pages it takes
    // to the index's usage map.
    void insertIntoIndex(const format::FileTable& table, std::size_t index, const format::IndexEntry& entry,
                         const std::string& name);
    void checkHeader() const;
    // The user table of the name that the change replaces (nullptr: it adds one); refused when
    // another object of the name would clash or a relationship names the table.
    const format::CatalogEntry* tableToReplace(const std::vector<format::CatalogEntry>& entries, const std::string& name);
    // Frees the pages of the table `existing` for reuse (with `free`) and updates its catalog
    // row for `table`; the definition page the new table keeps.
    std::uint32_t replaceExisting(const format::CatalogEntry& existing, const format::TableDefinition& table, double timestamp,
                                  const PageOwnership& ownership, std::vector<std::uint32_t> free, format::FreePageMap& freeMap,
                                  ChangedFile& result);
    format::FileTable systemTable(const std::vector<format::CatalogEntry>& entries, const char* name,
                                  const format::TableDefinition& expected);
    void checkLayout(const format::FileTable& found, const format::TableDefinition& expected) const;
    std::vector<std::uint32_t> pagesOf(const format::FileTable& old);
    // Of the old file: a page's owner and kind, as its header says.
    std::uint32_t ownerOf(std::uint32_t page) const;
    std::uint8_t kindOf(std::uint32_t page) const;
    // The pages the old table's usage maps list that name it (or long values) as their owner.
    void addListedPages(const format::FileTable& old, std::set<std::uint32_t>& owned);
    // The pages of the old table's map rows it holds alone, and their bitmap pages.
    void addMapPages(const format::FileTable& old, std::set<std::uint32_t>& owned);
    void updateCatalogRow(const format::CatalogEntry& entry, const std::string& name, double timestamp);
    // Drops from the catalog row's properties (LvProp: in the row, in a row of a long-value
    // page or in a chain of them) those of the replaced table `old` that the new `table` no
    // longer has (object_properties.h), shrinking the rows where they lie.
    void dropOldProperties(const format::CatalogEntry& entry, const format::FileTable& old, const format::TableDefinition& table);
    const format::CatalogEntry& tablesContainer(const std::vector<format::CatalogEntry>& entries) const;
    void addCatalogRows(std::uint32_t definitionPage, const std::string& name, double timestamp,
                        const std::vector<format::CatalogEntry>& entries);
    format::RowPointer insertRow(format::FileTable& table, const format::Bytes& row);
    // Adds a page to the usage map in the row `pointer` names, giving the map room where it has
    // none; says why the map cannot be given room (empty when it took the page).
    std::string addToUsageMap(std::uint32_t pointer, std::uint32_t page);
    void countRows(std::uint32_t definitionPage, std::uint32_t added);

    // A row of the old file where it lives: a moved row followed to its row pointer and place,
    // its page read into `page`.
    struct LiveRow {
        std::uint32_t pointer = 0;
        format::RowPlace place;
    };
    LiveRow liveRow(std::uint32_t pointer, format::PageBuffer& page);
    // Where the value of a variable-length column of a live row lies on its page (an empty
    // stretch when NULL), and the bytes of the value of a row the pointer names.
    std::pair<std::size_t, std::size_t> variableStretch(const LiveRow& row, const format::FileTable& table,
                                                        const format::ColumnDefinition& column, const format::PageBuffer& page) const;
    format::Bytes variableValue(std::uint32_t pointer, const format::FileTable& table, int column);
    const format::ColumnDefinition& column(const format::FileTable& table, int number) const;

    std::span<const std::uint8_t> image_;
    std::string name_;
    format::PageReader pages_;
    format::PageFile file_;
    format::FileTable catalog_, aces_;
    format::PageBuffer buffer_, mapPage_;
};

void Change::checkHeader() const {
    if (image_.size() < format::kPageSize * (format::kCatalogDefinitionPage + 1) || image_.size() % format::kPageSize != 0)
        damaged("it is not a whole number of 4096-byte pages holding a catalog");
    format::checkPagesCanChange(std::as_const(file_).page(format::kDatabaseDefinitionPage), name_);
}

void Change::checkLayout(const format::FileTable& found, const format::TableDefinition& expected) const {
    const format::TableDefinition placed = format::laidOut(expected);
    if (!found.indexesRead || found.columns.size() != placed.columns.size())
        refuse("its table " + found.name + " is not laid out as Jet lays it out");
    for (std::size_t i = 0; i < placed.columns.size(); ++i)
        if (!format::liesAlike(found.columns[i], placed.columns[i]))
            refuse("its table " + found.name + " has its column " + found.columns[i].name + " where Jet does not put it");
}

format::FileTable Change::systemTable(const std::vector<format::CatalogEntry>& entries, const char* name,
                                      const format::TableDefinition& expected) {
    for (const format::CatalogEntry& entry : entries) {
        if (!entry.isTable() || entry.name != name) continue;
        format::FileTable table = format::readTableDefinition(pages_, name, entry.definitionPage(), buffer_, mapPage_);
        checkLayout(table, expected);
        return table;
    }
    refuse(std::string("its catalog lists no table ") + name);
}

const format::ColumnDefinition& Change::column(const format::FileTable& table, int number) const {
    for (const format::ColumnDefinition& column : table.columns)
        if (column.number == number) return column;
    refuse("its table " + table.name + " has no column " + std::to_string(number));
}

Change::LiveRow Change::liveRow(std::uint32_t pointer, format::PageBuffer& page) {
    LiveRow row{pointer, format::rowAt(pages_, pointer, page, "a row of the catalog")};
    if (row.place.flags & format::kOverflowRow) {
        if (row.place.end - row.place.start < 4) damaged("a moved row of its catalog cannot be followed");
        row.pointer = format::u32(page, row.place.start);
        row.place = format::rowAt(pages_, row.pointer, page, "a moved row of the catalog");
    }
    return row;
}

std::pair<std::size_t, std::size_t> Change::variableStretch(const LiveRow& row, const format::FileTable& table,
                                                            const format::ColumnDefinition& column,
                                                            const format::PageBuffer& page) const {
    const format::RowFrame frame(pages_, page, row.place, table);
    if (!frame.present(column.number)) return {0, 0};
    return frame.variableValue(static_cast<std::size_t>(column.variableIndex)).value_or(std::pair<std::size_t, std::size_t>{0, 0});
}

format::Bytes Change::variableValue(std::uint32_t pointer, const format::FileTable& table, int number) {
    format::PageBuffer page;
    const auto [from, to] = variableStretch(liveRow(pointer, page), table, column(table, number), page);
    return format::Bytes(page.begin() + static_cast<std::ptrdiff_t>(from), page.begin() + static_cast<std::ptrdiff_t>(to));
}

// The pages the old table owns: its data pages, index pages, long-value pages, further
// definition pages and usage map pages, as far as they name the table as their owner.
std::vector<std::uint32_t> Change::pagesOf(const format::FileTable& old) {
    std::set<std::uint32_t> owned;
    addListedPages(old, owned);
    for (std::size_t i = 1; i < old.definitionPages.size(); ++i) owned.insert(old.definitionPages[i]);
    addMapPages(old, owned);
    owned.erase(old.definitionPage);
    return {owned.begin(), owned.end()};
}

std::uint32_t Change::ownerOf(std::uint32_t page) const {
    return format::get32(image_.data() + std::size_t{page} * format::kPageSize + format::kOwnerOffset);
}

std::uint8_t Change::kindOf(std::uint32_t page) const { return image_[std::size_t{page} * format::kPageSize]; }

void Change::addListedPages(const format::FileTable& old, std::set<std::uint32_t>& owned) {
    for (std::uint32_t page : old.dataPages)
        if (kindOf(page) == format::kDataPage && ownerOf(page) == old.definitionPage) owned.insert(page);
    for (const format::TableStorage::Index& index : old.storage.indexes)
        for (std::uint32_t page : format::usageMapPages(pages_, index.usedPages, "an index of table " + old.name, buffer_, mapPage_))
            if ((kindOf(page) == format::kIndexLeafPage || kindOf(page) == format::kIndexNodePage) && ownerOf(page) == old.definitionPage)
                owned.insert(page);
    for (const format::TableStorage::LongColumn& column : old.storage.longColumns)
        for (std::uint32_t page : format::usageMapPages(pages_, column.usedPages, "a long column of table " + old.name, buffer_, mapPage_))
            if (kindOf(page) == format::kDataPage && ownerOf(page) == format::kLongValueOwner) owned.insert(page);
}

void Change::addMapPages(const format::FileTable& old, std::set<std::uint32_t>& owned) {
    // A page of map rows is freed when it holds nothing but the old table's maps; the bitmap
    // pages of its reference maps go with them.
    const std::vector<std::uint32_t> maps = old.usageMapRows();
    std::set<std::uint32_t> hosts;
    for (std::uint32_t pointer : maps) {
        hosts.insert(format::pointerPage(pointer));
        const format::RowPlace place = format::rowAt(pages_, pointer, buffer_, "a usage map of table " + old.name);
        if (buffer_[place.start] == format::kReferenceUsageMap)
            for (std::uint32_t bitmap : format::referencedBitmapPages(format::rowBytes(buffer_, place)))
                if (bitmap != 0 && bitmap < pages_.pageCount() && kindOf(bitmap) == format::kUsageMapPage) owned.insert(bitmap);
    }
    for (std::uint32_t host : hosts) {
        pages_.readPage(host, buffer_, "a page of usage maps");
        const std::size_t count = format::u16(buffer_, format::kLayout.rowCountOffset);
        bool onlyOld = ownerOf(host) == 0;
        for (std::size_t row = 0; row < count && onlyOld; ++row) {
            const std::uint32_t entry = format::u16(buffer_, format::kLayout.dataPageHeaderSize + 2 * row);
            if (entry & format::kDeletedRow) continue;
            onlyOld = std::find(maps.begin(), maps.end(), format::makePointer(host, static_cast<unsigned>(row))) != maps.end();
        }
        if (onlyOld) owned.insert(host);
    }
}

format::RowPointer Change::insertRow(format::FileTable& table, const format::Bytes& row) {
    for (std::uint32_t page : table.dataPages)
        if (format::get32(std::as_const(file_).page(page).data() + format::kOwnerOffset) == table.definitionPage)
            if (std::optional<format::RowPointer> at = format::addRowToPage(file_, page, row)) return *at;
    // A new page for the table, in both its usage maps.
    const std::uint32_t page = file_.allocate();
    format::startDataPage(file_.page(page), table.definitionPage);
    for (std::uint32_t map : {table.storage.usedPages, table.storage.freePages})
        if (const std::string why = addToUsageMap(map, page); !why.empty())
            refuse("the usage map of its table " + table.name + " " + why);
    table.dataPages.push_back(page);
    std::optional<format::RowPointer> at = format::addRowToPage(file_, page, row);
    if (!at) refuse("a row of its table " + table.name + " does not fit on a page");
    return *at;
}

std::string Change::addToUsageMap(std::uint32_t pointer, std::uint32_t page) {
    const format::RowPlace place = format::rowAt(pages_, pointer, buffer_, "a usage map");
    return format::addOwnedPage(file_, {format::pointerPage(pointer), place.start, place.end}, page);
}

void Change::insertIntoIndex(const format::FileTable& table, std::size_t index, const format::IndexEntry& entry,
                             const std::string& name) {
    const format::TableStorage::Index& stored = table.storage.indexes.at(index);
    format::IndexInsertion inserted;
    try {
        inserted = format::insertIndexEntry(file_, stored.root, entry);
    } catch (const format::UnsupportedIndex& unsupported) {
        refuse("an index of its table " + table.name + " cannot take the entry of " + name +
               ": " + unsupported.what());
    }
    for (std::uint32_t page : inserted.allocated)
        if (const std::string why = addToUsageMap(stored.usedPages, page); !why.empty())
            refuse("the usage map of an index of its table " + table.name + " " + why);
    // The table's definition counts the index's different keys, as Jet keeps it.
    if (inserted.newKey) {
        std::uint8_t* count = file_.page(table.definitionPage).data() + format::kLayout.definitionBlockSize +
                              format::kLayout.realIndexCountsSize * index + format::kLayout.realIndexDistinctKeysOffset;
        format::put32(count, format::get32(count) + 1);
    }
}

void Change::countRows(std::uint32_t definitionPage, std::uint32_t added) {
    std::uint8_t* at = file_.page(definitionPage).data() + format::kLayout.tableRowCountOffset;
    format::put32(at, format::get32(at) + added);
}

void Change::updateCatalogRow(const format::CatalogEntry& entry, const std::string& name, double timestamp) {
    // The row is changed where it lives: a moved row on the page it moved to.
    format::PageBuffer page;
    const LiveRow row = liveRow(entry.pointer, page);
    format::Page& changed = file_.page(format::pointerPage(row.pointer));
    for (int number : {kCatalogDateCreate, kCatalogDateUpdate}) {
        const format::ColumnDefinition& date = column(catalog_, number);
        format::put64(changed.data() + row.place.start + 2 + static_cast<std::size_t>(date.fixedOffset),
                      std::bit_cast<std::uint64_t>(timestamp));
    }
    // The name in the new letter case, in the stored form of the old one (of the same length).
    const auto [from, to] = variableStretch(row, catalog_, column(catalog_, kCatalogName), page);
    const bool compressed = format::isCompressedText(std::span<const std::uint8_t>(page).subspan(from, to - from));
    const format::Bytes wanted = format::encodeText(platform::utf16FromUtf8(name).value_or(u""), compressed);
    if (wanted.size() == to - from) std::copy(wanted.begin(), wanted.end(), changed.begin() + static_cast<std::ptrdiff_t>(from));
}

void Change::dropOldProperties(const format::CatalogEntry& entry, const format::FileTable& old, const format::TableDefinition& table) {
    const auto found = std::find_if(catalog_.columns.begin(), catalog_.columns.end(),
                                    [](const format::ColumnDefinition& c) { return c.name == "LvProp"; });
    if (found == catalog_.columns.end()) return;
    std::vector<format::ColumnKept> columns;
    for (const format::ColumnDefinition& was : old.columns) {
        const std::optional<std::u16string> name = platform::utf16FromUtf8(was.name);
        if (!name) continue;
        const bool kept = std::any_of(table.columns.begin(), table.columns.end(), [&](const format::ColumnDefinition& now) {
            return now.type == was.type && platform::equalsIgnoringCase(now.name, was.name);
        });
        columns.push_back({*name, kept});
    }

    // The catalog row where it lives (a moved row followed), and its LvProp there.
    format::PageBuffer page;
    const LiveRow row = liveRow(entry.pointer, page);
    const std::uint32_t pointer = row.pointer;
    const format::RowPlace& place = row.place;
    const auto [from, to] = variableStretch(row, catalog_, *found, page);
    if (to - from < format::kLongValueReferenceSize) return;
    const format::LongValueReference reference = format::LongValueReference::at(page.data() + from);
    const std::size_t length = reference.length();
    const auto keep = [&](std::span<const std::uint8_t> value) { return format::propertiesForReplacedTable(value, columns); };
    if (reference.inRow()) {
        if (from + format::kLongValueReferenceSize + length != to) return;
        const format::Page& current = std::as_const(file_).page(format::pointerPage(pointer));
        const std::span<const std::uint8_t> row(current.data() + place.start, place.end - place.start);
        const std::optional<format::Bytes> kept = keep(row.subspan(from - place.start + format::kLongValueReferenceSize, length));
        if (!kept) return;
        if (const std::optional<format::Bytes> shorter = format::rowWithShorterValue(row, from - place.start, length, *kept))
            (void)format::shrinkRow(file_.page(format::pointerPage(pointer)), format::pointerRow(pointer), *shorter);
    } else if (const std::optional<std::uint32_t> stored =
                   format::shrinkStoredValue(pages_, file_, reference, keep)) {
        format::put32(file_.page(format::pointerPage(pointer)).data() + from, *stored);
    }
}

const format::CatalogEntry& Change::tablesContainer(const std::vector<format::CatalogEntry>& entries) const {
    for (const format::CatalogEntry& entry : entries)
        if (entry.type == format::kContainerObject && entry.parentId == format::kRootContainer && platform::equalsIgnoringCase(entry.name, "Tables"))
            return entry;
    refuse("its catalog has no container Tables");
}

void Change::addCatalogRows(std::uint32_t definitionPage, const std::string& name, double timestamp,
                            const std::vector<format::CatalogEntry>& entries) {
    const format::CatalogEntry* tables = &tablesContainer(entries);
    const format::CatalogEntry* model = nullptr;  // the first user table: its owner and permissions
    for (const format::CatalogEntry& entry : entries)
        if (!model && entry.isTable() && !entry.isSystemOrHidden()) model = &entry;
    if (!model) refuse("it has no table whose owner and permissions a new table could take");

    // The catalog row and its entries in the catalog's indexes (ParentId and Name; Id).
    const format::TableDefinition catalogDefinition = format::catalogTable();
    std::vector<format::Cell> cells(catalogDefinition.columns.size());
    cells[format::kCatalogId] = static_cast<std::int64_t>(definitionPage);
    cells[format::kCatalogParentId] = tables->id;
    cells[kCatalogName] = platform::utf16FromUtf8(name).value_or(u"");
    cells[format::kCatalogType] = format::kTableObject;
    cells[kCatalogDateCreate] = timestamp;
    cells[kCatalogDateUpdate] = timestamp;
    cells[kCatalogOwner] = variableValue(model->pointer, catalog_, kCatalogOwner);
    cells[format::kCatalogFlags] = std::int64_t{0};
    format::RowEncoder catalogRows(catalogDefinition, file_);
    const format::RowPointer at = insertRow(catalog_, catalogRows.encode(cells));
    for (std::size_t index = 0; index < catalog_.indexes.size(); ++index) {
        format::Bytes key;
        for (int number : catalog_.indexes[index].columns) {
            // Index keys of names are written in the General sort order alone: a catalog that
            // sorts its names in another order would have the new name where it does not sort.
            if (const format::ColumnDefinition& indexed = column(catalog_, number);
                indexed.type == format::JetType::Text && (indexed.sortOrder != format::kGeneralSortOrder || indexed.sortOrderVersion != 0))
                refuse("its catalog sorts the names of objects in an order other than General (sort order " +
                       std::to_string(indexed.sortOrder) + ", version " + std::to_string(indexed.sortOrderVersion) +
                       "), in which the changer cannot place a new name");
            std::optional<format::Bytes> part = format::indexKey(catalogDefinition.columns[static_cast<std::size_t>(number)].type,
                                                 cells[static_cast<std::size_t>(number)]);
            if (!part) refuse("the name of the new table cannot be a key of the catalog's indexes");
            key.insert(key.end(), part->begin(), part->end());
        }
        insertIntoIndex(catalog_, index, {std::move(key), at}, name);
    }
    countRows(catalog_.definitionPage, 1);

    // The permissions of the model table, for the new one.
    const format::TableDefinition aceDefinition = format::acesTable();
    std::vector<std::vector<format::Cell>> permissions;
    format::readPlacedRows(pages_, aces_, [&](std::uint32_t pointer, std::vector<jet::Value>& row) {
        const auto* object = std::get_if<std::int64_t>(&row[kAceObjectId]);
        if (!object || *object != model->id) return;
        std::vector<format::Cell> copy(aceDefinition.columns.size());
        copy[kAceObjectId] = static_cast<std::int64_t>(definitionPage);
        copy[kAceSid] = variableValue(pointer, aces_, kAceSid);
        if (const auto* rights = std::get_if<std::int64_t>(&row[kAceRights])) copy[kAceRights] = *rights;
        if (const auto* inheritable = std::get_if<std::int64_t>(&row[kAceInheritable])) copy[kAceInheritable] = *inheritable;
        permissions.push_back(std::move(copy));
    });
    if (permissions.empty())
        refuse("its table " + model->name + ", whose owner and permissions a new table takes, has no permissions");
    format::RowEncoder aceRows(aceDefinition, file_);
    for (const std::vector<format::Cell>& permission : permissions) {
        const format::RowPointer placed = insertRow(aces_, aceRows.encode(permission));
        for (std::size_t index = 0; index < aces_.indexes.size(); ++index) {
            std::optional<format::Bytes> key = format::indexKey(format::JetType::Long, permission[kAceObjectId]);
            insertIntoIndex(aces_, index, {std::move(*key), placed}, name);
        }
    }
    countRows(aces_.definitionPage, static_cast<std::uint32_t>(permissions.size()));
}

const format::CatalogEntry* Change::tableToReplace(const std::vector<format::CatalogEntry>& entries, const std::string& name) {
    const format::CatalogEntry* existing = nullptr;
    for (const format::CatalogEntry& entry : entries)
        if (entry.isTable() && !entry.isSystemOrHidden() && platform::equalsIgnoringCase(entry.name, name)) existing = &entry;
    // Names are unique among the objects of the container Tables (tables, queries, linked
    // tables): another object of the name is not replaced, and a table beside it would clash.
    const format::CatalogEntry& tables = tablesContainer(entries);
    for (const format::CatalogEntry& entry : entries)
        if (&entry != existing && entry.parentId == tables.id && platform::equalsIgnoringCase(entry.name, name))
            refuse("its catalog holds an object named " + entry.name +
                   " that is not a table (a query, a linked table or a system table), which a table " + name +
                   " would clash with");
    // A table in a relationship is not replaced, nor one added that a relationship names.
    if (const std::string reason = relationshipsOfTable(pages_, entries, name); !reason.empty()) refuse(reason);
    return existing;
}

std::uint32_t Change::replaceExisting(const format::CatalogEntry& existing, const format::TableDefinition& table, double timestamp,
                                      const PageOwnership& ownership, std::vector<std::uint32_t> free, format::FreePageMap& freeMap,
                                      ChangedFile& result) {
    const format::FileTable old = format::readTableDefinition(pages_, existing.name, existing.definitionPage(), buffer_, mapPage_);
    if (!old.indexesRead) refuse("the definition of its table " + old.name + " cannot be read whole");
    // The table keeps its permission rows; Jet gives every table some.
    bool permitted = false;
    format::readPlacedRows(pages_, aces_, [&](std::uint32_t, std::vector<jet::Value>& row) {
        const auto* object = std::get_if<std::int64_t>(&row[kAceObjectId]);
        permitted = permitted || (object && *object == existing.id);
    });
    if (!permitted) refuse("its table " + old.name + " has no permissions, which the table replacing it would keep");
    for (std::uint32_t page : pagesOf(old))
        if (ownership.belongsOnlyTo(page, old.definitionPage)) result.freedPages.push_back(page);
    result.replaced = true;
    freeMap.offerForReuse(std::move(free), result.freedPages);
    updateCatalogRow(existing, table.name, timestamp);
    dropOldProperties(existing, old, table);
    return old.definitionPage;
}

ChangedFile Change::run(const format::TableDefinition& table, const std::vector<std::vector<format::Cell>>& rows, double timestamp) {
    checkHeader();
    catalog_ = format::readCatalogDefinition(pages_);
    checkLayout(catalog_, format::catalogTable());
    const std::vector<format::CatalogEntry> entries = format::catalogEntries(pages_, catalog_);
    aces_ = systemTable(entries, "MSysACEs", format::acesTable());
    const format::CatalogEntry* existing = tableToReplace(entries, table.name);

    // Every page of the file belongs to one object at most, as its definitions and usage maps
    // say; the change takes only pages no object owns, and frees only what the table it
    // replaces owns alone.
    const PageOwnership ownership(pages_, catalog_, entries);
    if (const std::string shared = ownership.sharedPages(); !shared.empty()) throw format::damagedFile(name_, shared);
    format::FreePageMap freeMap(file_, name_);
    std::vector<std::uint32_t> free =
        freePagesToTake(ownership, freeMap.freePages(file_.pageCount()), image_, existing ? existing->definitionPage() : 0, name_);
    ChangedFile result;
    std::uint32_t definitionPage = 0;
    if (existing) {
        definitionPage = replaceExisting(*existing, table, timestamp, ownership, std::move(free), freeMap, result);
    } else {
        freeMap.offerForReuse(std::move(free), {});
        definitionPage = file_.allocate();
        addCatalogRows(definitionPage, table.name, timestamp, entries);
    }
    format::DataPageWriter maps(file_, 0, file_.allocate());
    create::buildTable(file_, table, rows, definitionPage, maps);

    // The map of free pages: the pages handed out are in use, the freed ones left over free.
    freeMap.recordChange();
    result.pageCount = file_.pageCount();
    if (const std::string why = pastSizeLimit(image_.size(), result.pageCount, "table " + table.name); !why.empty()) refuse(why);
    result.largestTableRows = largestTableRows(pages_, entries);
    result.changedPages = file_.changedPages();
    for (std::uint32_t page : result.changedPages) result.pages.push_back(std::as_const(file_).page(page));
    return result;
}

}  // namespace

format::Bytes ChangedFile::applyTo(std::span<const std::uint8_t> before) const {
    format::Bytes after(before.begin(), before.end());
    after.resize(std::size_t{pageCount} * format::kPageSize, 0);
    for (std::size_t i = 0; i < changedPages.size(); ++i)
        std::copy(pages[i].begin(), pages[i].end(), after.begin() + static_cast<std::ptrdiff_t>(std::size_t{changedPages[i]} * format::kPageSize));
    return after;
}

ChangedFile replaceTable(std::span<const std::uint8_t> image, const std::string& displayName, const format::TableDefinition& table,
                         const std::vector<std::vector<format::Cell>>& rows, double timestamp) {
    try {
        Change change(image, displayName);
        return change.run(table, rows, timestamp);
    } catch (const std::out_of_range&) {
        throw format::damagedFile(displayName, "it refers beyond the end of a page");
    } catch (const format::DamagedFile& damage) {
        // Damage the reader finds in a file to be changed: the file may still be kept as it is.
        throw format::damagedFile(damage.displayName(), damage.detail());
    }
}

}  // namespace kolmar::jet::change
