// SPDX-License-Identifier: GPL-3.0-or-later
#include "jet/format/catalog.h"

#include <algorithm>
#include <array>
#include <numeric>

#include "jet/format/text_codec.h"

namespace kolmar::jet::format {

namespace {

// Object ids of the objects every database has.
constexpr std::int64_t kDatabasesContainer = 0x0F000002;
constexpr std::int64_t kRelationshipsContainer = 0x0F000003;
constexpr std::int64_t kDatabaseObject = 0x10000000;
constexpr std::int64_t kAccessContainers = -0x80000000LL;  // DataAccessPages, then Forms, ...

// Object types.
constexpr std::int64_t kDatabaseObjectType = 2;

constexpr std::int64_t kSystemObjectFlag = -0x80000000LL;  // 0x80000000

// Security identifiers of the default workgroup, as Jet puts them into the owner column of
// the catalog and into the permission rows: the owner of the engine's own objects, the owner
// of the objects a user creates, two more short identifiers and the one derived from the
// workgroup.
const Bytes kEngineOwner{0xA7, 0x31};
const Bytes kCreatorOwner{0xA6, 0x33};
const Bytes kSidA733{0xA7, 0x33};
const Bytes kSidA633{0xA6, 0x33};
const Bytes kSidA736{0xA7, 0x36};
const Bytes kWorkgroupSid{0xA4, 0xF7, 0x46, 0x67, 0xE1, 0x71, 0x67, 0xEE, 0xD7, 0xB1, 0x0F, 0x8F, 0xFE, 0xEF, 0x76,
                         0xFF, 0xAA, 0xE3, 0x66, 0x51, 0x05, 0xBD, 0xD2, 0x9D, 0x4D, 0x4B, 0x39, 0x52, 0xD9, 0xFB,
                         0x9A, 0x07, 0x66, 0x0C, 0x5B, 0xD2, 0xD8, 0x7D, 0xDD, 0xB3, 0x1E, 0x65, 0x90, 0x19};

constexpr std::int64_t kFullAccess = 1048575;

ColumnDefinition systemColumn(const char* name, JetType type, std::uint16_t length = 0, std::uint8_t extra = 0) {
    ColumnDefinition column;
    column.name = name;
    column.type = type;
    column.length = isFixedLength(type) ? fixedSize(type) : length;
    column.extraFlags = static_cast<std::uint8_t>(kHiddenSystemColumn | extra);
    column.sortOrder = kGeneralSortOrder;
    return column;
}

IndexDefinition systemIndex(const char* name, std::vector<int> columns, std::uint8_t flags, bool primaryKey) {
    IndexDefinition index;
    index.name = name;
    index.columns = std::move(columns);
    index.flags = static_cast<std::uint8_t>(kWrittenByJet4 | flags);
    index.primaryKey = primaryKey;
    index.cascade = 4;
    return index;
}

// The names of system tables are ASCII: their letters compare folded to lower case.
char folded(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool lessIgnoringCase(const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return folded(x) < folded(y); });
}

// System tables list their columns and indexes by name.
TableDefinition listedByName(TableDefinition table) {
    table.columnListing.resize(table.columns.size());
    std::iota(table.columnListing.begin(), table.columnListing.end(), 0);
    std::stable_sort(table.columnListing.begin(), table.columnListing.end(),
                     [&](int a, int b) { return lessIgnoringCase(table.columns[a].name, table.columns[b].name); });
    table.indexListing.resize(table.indexes.size());
    std::iota(table.indexListing.begin(), table.indexListing.end(), 0);
    std::stable_sort(table.indexListing.begin(), table.indexListing.end(),
                     [&](int a, int b) { return lessIgnoringCase(table.indexes[a].name, table.indexes[b].name); });
    return table;
}

// A system table of the columns and indexes given, listing them by name.
TableDefinition systemTable(const char* name, std::vector<ColumnDefinition> columns, std::vector<IndexDefinition> indexes) {
    TableDefinition table;
    table.name = name;
    table.system = true;
    table.columns = std::move(columns);
    table.indexes = std::move(indexes);
    return listedByName(std::move(table));
}

constexpr std::uint16_t kNameBytes = 510;

void appendProperty(Bytes& values, std::uint8_t type, std::uint16_t nameIndex, const Bytes& value) {
    append16(values, static_cast<std::uint32_t>(8 + value.size()));
    append8(values, 0);  // flags
    append8(values, type);
    append16(values, nameIndex);
    append16(values, static_cast<std::uint32_t>(value.size()));
    appendBytes(values, value);
}

}  // namespace

TableDefinition catalogTable() {
    return systemTable("MSysObjects",
                       {systemColumn("Id", JetType::Long), systemColumn("ParentId", JetType::Long),
                        systemColumn("Name", JetType::Text, kNameBytes), systemColumn("Type", JetType::Integer),
                        systemColumn("DateCreate", JetType::DateTime), systemColumn("DateUpdate", JetType::DateTime),
                        systemColumn("Owner", JetType::Binary, kNameBytes, kSecurityIdentifier),
                        systemColumn("Flags", JetType::Long), systemColumn("Database", JetType::Memo),
                        systemColumn("Connect", JetType::Memo), systemColumn("ForeignName", JetType::Text, kNameBytes),
                        systemColumn("RmtInfoShort", JetType::Binary, kNameBytes), systemColumn("RmtInfoLong", JetType::Ole),
                        systemColumn("Lv", JetType::Ole), systemColumn("LvProp", JetType::Ole),
                        systemColumn("LvModule", JetType::Ole), systemColumn("LvExtra", JetType::Ole)},
                       {systemIndex("ParentIdName", {1, 2}, kUnique, false), systemIndex("Id", {0}, kUnique, true)});
}

TableDefinition acesTable() {
    return systemTable("MSysACEs",
                       {systemColumn("ObjectId", JetType::Long),
                        systemColumn("SID", JetType::Binary, kNameBytes, kSecurityIdentifier),
                        systemColumn("ACM", JetType::Long), systemColumn("FInheritable", JetType::Boolean)},
                       {systemIndex("ObjectId", {0}, kRequired, false)});
}

TableDefinition queriesTable() {
    return systemTable("MSysQueries",
                       {systemColumn("ObjectId", JetType::Long), systemColumn("Attribute", JetType::Byte),
                        systemColumn("Order", JetType::Binary, kNameBytes), systemColumn("Name1", JetType::Text, kNameBytes),
                        systemColumn("Name2", JetType::Text, kNameBytes), systemColumn("Expression", JetType::Memo),
                        systemColumn("Flag", JetType::Integer), systemColumn("LvExtra", JetType::Long)},
                       {systemIndex("ObjectIdAttribute", {0, 1, 2}, kUnique, true)});
}

TableDefinition relationshipsTable() {
    return systemTable("MSysRelationships",
                       {systemColumn("szRelationship", JetType::Text, kNameBytes), systemColumn("grbit", JetType::Long),
                        systemColumn("ccolumn", JetType::Long), systemColumn("icolumn", JetType::Long),
                        systemColumn("szObject", JetType::Text, kNameBytes), systemColumn("szColumn", JetType::Text, kNameBytes),
                        systemColumn("szReferencedObject", JetType::Text, kNameBytes),
                        systemColumn("szReferencedColumn", JetType::Text, kNameBytes)},
                       {systemIndex("szRelationship", {0}, kIgnoreNulls, false),
                        systemIndex("szObject", {4}, kIgnoreNulls, false),
                        systemIndex("szReferencedObject", {6}, kIgnoreNulls, false)});
}

Bytes databaseProperties() {
    const std::array<std::u16string, 2> names{u"AccessVersion", u"Build"};
    Bytes nameChunk;
    for (const std::u16string& name : names) {
        Bytes encoded = encodeName(name);
        append16(nameChunk, static_cast<std::uint32_t>(encoded.size()));
        appendBytes(nameChunk, encoded);
    }
    Bytes values;
    appendProperty(values, 0x0A, 0, encodeName(u"08.50"));  // Access 2000 file format
    Bytes build;
    append32(build, 6620);
    appendProperty(values, 0x04, 1, build);

    Bytes block{'M', 'R', '2', 0};
    append32(block, static_cast<std::uint32_t>(6 + nameChunk.size()));
    append16(block, 0x0080);
    appendBytes(block, nameChunk);
    append32(block, static_cast<std::uint32_t>(6 + 6 + values.size()));
    append16(block, 0x0000);
    append32(block, 6);  // the block belongs to the object itself: no name
    append16(block, 0);
    appendBytes(block, values);
    return block;
}

std::vector<std::vector<Cell>> catalogRows(const std::vector<ListedTable>& tables, double timestamp) {
    std::vector<std::vector<Cell>> rows;
    auto add = [&](std::int64_t id, std::int64_t parent, const std::u16string& name, std::int64_t type,
                   const Bytes& owner, std::int64_t flags, Cell properties = {}) {
        std::vector<Cell> row(17);
        row[kCatalogId] = id;
        row[kCatalogParentId] = parent;
        row[kCatalogName] = name;
        row[kCatalogType] = type;
        row[kCatalogDateCreate] = timestamp;
        row[kCatalogDateUpdate] = timestamp;
        row[kCatalogOwner] = owner;
        row[kCatalogFlags] = flags;
        row[kCatalogLvProp] = std::move(properties);
        rows.push_back(std::move(row));
    };
    add(kTablesContainer, kRootContainer, u"Tables", kContainerObject, kEngineOwner, kSystemObjectFlag);
    add(kDatabasesContainer, kRootContainer, u"Databases", kContainerObject, kEngineOwner, kSystemObjectFlag);
    add(kRelationshipsContainer, kRootContainer, u"Relationships", kContainerObject, kEngineOwner, kSystemObjectFlag);
    add(kDatabaseObject, kDatabasesContainer, u"MSysDb", kDatabaseObjectType, kCreatorOwner, kSystemObjectFlag,
        databaseProperties());
    add(kCatalogPage, kTablesContainer, u"MSysObjects", kTableObject, kEngineOwner, kSystemObjectFlag);
    add(kAcesPage, kTablesContainer, u"MSysACEs", kTableObject, kEngineOwner, kSystemObjectFlag);
    add(kQueriesPage, kTablesContainer, u"MSysQueries", kTableObject, kEngineOwner, kSystemObjectFlag);
    add(kRelationshipsPage, kTablesContainer, u"MSysRelationships", kTableObject, kEngineOwner, kSystemObjectFlag);
    const std::array<std::u16string, 6> accessContainers{u"DataAccessPages", u"Forms", u"Modules",
                                                         u"Reports", u"Scripts", u"SysRel"};
    for (std::size_t i = 0; i < accessContainers.size(); ++i) {
        add(kAccessContainers + static_cast<std::int64_t>(i), kRootContainer, accessContainers[i], kContainerObject,
            kCreatorOwner, 0);
    }
    for (const ListedTable& table : tables) {
        add(table.definitionPage, kTablesContainer, table.name, kTableObject, kCreatorOwner, 0);
    }
    return rows;
}

std::vector<std::vector<Cell>> aceRows(const std::vector<ListedTable>& tables) {
    std::vector<std::vector<Cell>> rows;
    auto add = [&](std::int64_t object, const Bytes& sid, std::int64_t rights, bool inheritable) {
        rows.push_back({object, sid, rights, static_cast<std::int64_t>(inheritable ? 1 : 0)});
    };
    auto fullToEveryone = [&](std::int64_t object) {
        add(object, kSidA733, kFullAccess, true);
        add(object, kWorkgroupSid, kFullAccess, true);
        add(object, kSidA633, kFullAccess, true);
        add(object, kSidA736, kFullAccess, true);
    };
    fullToEveryone(kAccessContainers);
    add(kDatabasesContainer, kSidA633, 393216, false);
    fullToEveryone(kAccessContainers + 1);
    fullToEveryone(kAccessContainers + 2);
    add(kRelationshipsContainer, kSidA736, 983294, true);
    add(kRelationshipsContainer, kSidA633, 393217, false);
    add(kRelationshipsContainer, kWorkgroupSid, kFullAccess, true);
    add(kRelationshipsContainer, kSidA733, kFullAccess, true);
    fullToEveryone(kAccessContainers + 3);
    fullToEveryone(kAccessContainers + 4);
    fullToEveryone(kAccessContainers + 5);
    add(kTablesContainer, kSidA736, 983294, true);
    add(kTablesContainer, kSidA633, 1048319, true);
    add(kTablesContainer, kWorkgroupSid, 1048319, true);
    add(kTablesContainer, kSidA733, 1048319, true);
    add(kDatabaseObject, kSidA633, 393230, false);
    add(kDatabaseObject, kSidA733, 14, false);
    add(kDatabaseObject, kWorkgroupSid, 393230, false);
    add(kAcesPage, kSidA633, 393216, false);
    add(kAcesPage, kWorkgroupSid, 393300, false);
    add(kCatalogPage, kSidA633, 393216, false);
    add(kCatalogPage, kWorkgroupSid, 393300, false);
    add(kCatalogPage, kSidA733, 20, false);
    add(kQueriesPage, kSidA633, 393216, false);
    add(kQueriesPage, kWorkgroupSid, 393236, false);
    add(kQueriesPage, kSidA733, 20, false);
    add(kRelationshipsPage, kSidA633, 917504, false);
    add(kRelationshipsPage, kWorkgroupSid, 393236, false);
    add(kRelationshipsPage, kSidA733, 20, false);
    for (const ListedTable& table : tables) {
        add(table.definitionPage, kSidA736, kFullAccess, false);
        add(table.definitionPage, kSidA633, kFullAccess, false);
        add(table.definitionPage, kWorkgroupSid, kFullAccess, false);
        add(table.definitionPage, kSidA733, kFullAccess, false);
    }
    return rows;
}

}  // namespace kolmar::jet::format
