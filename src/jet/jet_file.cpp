#include "jet/jet_file.h"

// glib must come before libmdb's header, which includes it inside an extern "C" block.
#include <glib.h>
#include <iconv.h>
#include <mdbtools.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "platform/code_page.h"
#include "platform/error.h"

namespace kolmar::jet::detail {

namespace {

constexpr unsigned kDeletedRow = 0x8000;
constexpr unsigned kOverflowRow = 0x4000;
constexpr unsigned kRowOffsetMask = 0x1FFF;
constexpr std::uint32_t kCatalogDefinitionPage = 2;
constexpr int kMaximumColumns = 255;
constexpr std::uint32_t kMaximumIndexes = 256;
constexpr int kMaximumOverflowHops = 8;

// Little-endian reads that never leave the buffer; a read beyond its end means damage.
std::uint16_t u16(const std::vector<std::uint8_t>& buffer, std::size_t at) {
    if (at + 2 > buffer.size()) throw std::out_of_range("page offset");
    return static_cast<std::uint16_t>(buffer[at] | (buffer[at + 1] << 8));
}

std::uint32_t u32(const std::uint8_t* bytes) {
    return static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
           (static_cast<std::uint32_t>(bytes[2]) << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24);
}

std::uint32_t u32(const std::vector<std::uint8_t>& buffer, std::size_t at) {
    if (at + 4 > buffer.size()) throw std::out_of_range("page offset");
    return u32(buffer.data() + at);
}

std::uint64_t u64(const std::uint8_t* bytes) {
    return static_cast<std::uint64_t>(u32(bytes)) | (static_cast<std::uint64_t>(u32(bytes + 4)) << 32);
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

void appendUtf8(std::string& out, std::uint32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

std::string utf16ToUtf8(const std::vector<std::uint16_t>& units) {
    std::string out;
    out.reserve(units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        std::uint32_t unit = units[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            appendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (units[i + 1] - 0xDC00));
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            appendUtf8(out, 0xFFFD);
        } else {
            appendUtf8(out, unit);
        }
    }
    return out;
}

// libmdb reports some problems on the standard error stream; the engine reports them itself.
class QuietStandardError {
public:
    QuietStandardError() {
        std::fflush(stderr);
        saved_ = ::dup(2);
        int null = ::open("/dev/null", O_WRONLY);
        if (saved_ >= 0 && null >= 0) ::dup2(null, 2);
        if (null >= 0) ::close(null);
    }
    ~QuietStandardError() {
        std::fflush(stderr);
        if (saved_ >= 0) {
            ::dup2(saved_, 2);
            ::close(saved_);
        }
    }
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;

private:
    int saved_ = -1;
};

}  // namespace

struct JetFile::Handle {
    MdbHandle* mdb = nullptr;
    ~Handle() {
        if (mdb) {
            QuietStandardError quiet;
            mdb_close(mdb);
        }
    }
};

JetFile::JetFile(const std::string& nativePath, const std::string& displayName)
    : displayName_(displayName), handle_(std::make_unique<Handle>()) {
    // The header is checked here before libmdb sees the file.
    int fd = ::open(nativePath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR) throw Error("Could not find file '" + displayName_ + "'.");
        throw Error("Cannot open database file '" + displayName_ + "': " + std::strerror(error) + ".");
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        throw Error("Cannot open database file '" + displayName_ + "': it is not a file.");
    }
    const long long size = static_cast<long long>(status.st_size);
    std::vector<std::uint8_t> header(static_cast<std::size_t>(std::min<long long>(size, 4096)));
    std::size_t got = 0;
    while (got < header.size()) {
        ssize_t n = ::pread(fd, header.data() + got, header.size() - got, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    const int readError = errno;
    ::close(fd);
    if (got < header.size())
        throw Error("Cannot read database file '" + displayName_ + "': " + std::strerror(readError) + ".");

    const std::string format = "Unrecognized database format '" + displayName_ + "'";
    if (size == 0) throw Error(format + ": the file is empty.");
    auto signatureIs = [&](const char* text) {
        return header.size() >= 4 + std::strlen(text) && header[0] == 0 && header[1] == 1 && header[2] == 0 &&
               header[3] == 0 && std::memcmp(header.data() + 4, text, std::strlen(text)) == 0;
    };
    if (signatureIs("Standard ACE DB"))
        throw Error(format + ": an Access 2007 or later (ACE) database, which is not supported.");
    if (!signatureIs("Standard Jet DB")) throw Error(format + ": the file is not a Jet database.");
    if (header.size() < 0x18)
        damaged("it ends inside its header after " + std::to_string(size) + " bytes (the file is truncated)");
    const std::uint32_t version = u32(header, 0x14);
    if (version == 0) {
        jet3_ = true;
        pageSize_ = 2048;
    } else if (version == 1) {
        jet3_ = false;
        pageSize_ = 4096;
    } else {
        throw Error(format + ": Jet version " + std::to_string(version) + " is not supported.");
    }
    if (size % static_cast<long long>(pageSize_) != 0)
        damaged("its size of " + std::to_string(size) + " bytes is not a whole number of " +
                std::to_string(pageSize_) + "-byte pages (the file is truncated)");
    if (size / static_cast<long long>(pageSize_) > 0xFFFFFF) damaged("it is larger than a Jet database can be");
    pageCount_ = static_cast<std::uint32_t>(size / static_cast<long long>(pageSize_));
    if (pageCount_ <= kCatalogDefinitionPage)
        damaged("it ends after " + std::to_string(pageCount_) + " page" + (pageCount_ == 1 ? "" : "s") +
                ", before its catalog (the file is truncated)");

    {
        QuietStandardError quiet;
        handle_->mdb = mdb_open(nativePath.c_str(), MDB_NOFLAGS);
    }
    MdbHandle* mdb = handle_->mdb;
    if (!mdb || !mdb->fmt || !mdb->f || static_cast<std::size_t>(mdb->fmt->pg_size) != pageSize_)
        throw Error("Cannot open database file '" + displayName_ + "'.");
    rowCountOffset_ = mdb->fmt->row_count_offset;
    languageId_ = mdb->f->lang_id != 0 ? mdb->f->lang_id : 1033;
    codePage_ = mdb->f->code_page != 0 ? mdb->f->code_page : 1252;

    try {
        readCatalog();
    } catch (const std::out_of_range&) {
        damaged("its catalog refers beyond the end of a page");
    }
}

JetFile::~JetFile() = default;

void JetFile::damaged(const std::string& detail) const {
    throw Error("The database file '" + displayName_ + "' is damaged: " + detail + ".");
}

const FileTable* JetFile::findTable(std::string_view name) const {
    for (const FileTable& table : tables_)
        if (equalsIgnoringCase(table.name, name)) return &table;
    return nullptr;
}

void JetFile::readPage(std::uint32_t number, std::vector<std::uint8_t>& out, const std::string& what) {
    if (number >= pageCount_)
        damaged(what + " refers to page " + std::to_string(number) + ", beyond the end of the file (" +
                std::to_string(pageCount_) + " pages; the file is truncated)");
    const std::lock_guard<std::mutex> lock(pageMutex_);
    MdbHandle* mdb = handle_->mdb;
    mdb->cur_pg = 0;  // always read: libmdb keeps one page cached
    ssize_t got = mdb_read_pg(mdb, number);
    if (got != static_cast<ssize_t>(pageSize_)) damaged("page " + std::to_string(number) + " cannot be read");
    out.assign(mdb->pg_buf, mdb->pg_buf + pageSize_);
}

bool JetFile::findRow(const std::vector<std::uint8_t>& page, unsigned row, std::size_t& start, std::size_t& end,
                      unsigned& flags) const {
    const std::size_t count = u16(page, rowCountOffset_);
    const std::size_t tableEnd = rowCountOffset_ + 2 + 2 * count;
    if (row >= count || tableEnd > pageSize_) return false;
    const unsigned raw = u16(page, rowCountOffset_ + 2 + 2 * row);
    flags = raw & (kDeletedRow | kOverflowRow);
    start = raw & kRowOffsetMask;
    end = row == 0 ? pageSize_ : (u16(page, rowCountOffset_ + 2 * row) & kRowOffsetMask);
    return tableEnd <= start && start <= end && end <= pageSize_;
}

void JetFile::rowBytes(std::uint32_t pageRow, std::vector<std::uint8_t>& page, std::size_t& start,
                       std::size_t& end, const std::string& what) {
    const std::uint32_t pageNumber = pageRow >> 8;
    const unsigned row = pageRow & 0xFF;
    readPage(pageNumber, page, what);
    unsigned flags = 0;
    if (!findRow(page, row, start, end, flags))
        damaged(what + " (row " + std::to_string(row) + " of page " + std::to_string(pageNumber) +
                ") is missing");
}

void JetFile::checkDefinitionPages(std::uint32_t firstPage, const std::string& tableName) {
    const std::string what = "the definition of table " + tableName;
    std::vector<std::uint32_t> seen;
    for (std::uint32_t page = firstPage; page != 0;) {
        if (std::find(seen.begin(), seen.end(), page) != seen.end() || seen.size() > 1024)
            damaged(what + " runs in a circle");
        seen.push_back(page);
        readPage(page, scratch_, what);
        if (scratch_[0] != 0x02)
            damaged(what + " (page " + std::to_string(page) + ") is not a table definition page");
        page = u32(scratch_, 4);
    }
}

FileTable JetFile::describeTable(const std::string& name, std::uint32_t definitionPage) {
    MdbHandle* mdb = handle_->mdb;
    const std::string what = "the definition of table " + name;
    checkDefinitionPages(definitionPage, name);
    readPage(definitionPage, scratch_, what);
    const int columnCount = u16(scratch_, mdb->fmt->tab_num_cols_offset);
    if (columnCount > kMaximumColumns) damaged(what + " lists " + std::to_string(columnCount) + " columns");
    // libmdb skips the index entries to reach the columns; a Jet table has at most 32 indexes.
    const std::uint32_t indexCount = u32(scratch_, mdb->fmt->tab_num_idxs_offset);
    const std::uint32_t realIndexCount = u32(scratch_, mdb->fmt->tab_num_ridxs_offset);
    if (indexCount > kMaximumIndexes || realIndexCount > kMaximumIndexes)
        damaged(what + " lists " + std::to_string(std::max(indexCount, realIndexCount)) + " indexes");
    const std::uint32_t usageMap = u32(scratch_, mdb->fmt->tab_usage_map_offset);
    const std::uint32_t freeMap = u32(scratch_, mdb->fmt->tab_free_map_offset);
    std::size_t start = 0, end = 0;
    // libmdb reads both maps with the definition; they must exist.
    rowBytes(usageMap, longValuePage_, start, end, "the page list of table " + name);
    rowBytes(freeMap, longValuePage_, start, end, "the free-space list of table " + name);

    FileTable table;
    table.name = name;
    table.definitionPage = definitionPage;
    MdbCatalogEntry entry;
    std::memset(&entry, 0, sizeof entry);
    entry.mdb = mdb;
    std::snprintf(entry.object_name, sizeof entry.object_name, "%s", name.c_str());
    entry.object_type = MDB_TABLE;
    entry.table_pg = definitionPage;
    {
        QuietStandardError quiet;
        MdbTableDef* definition = mdb_read_table(&entry);
        GPtrArray* columns = definition ? mdb_read_columns(definition) : nullptr;
        if (columns) {
            for (guint i = 0; i < columns->len; ++i) {
                const MdbColumn* column = static_cast<const MdbColumn*>(g_ptr_array_index(columns, i));
                FileColumn out;
                out.name = column->name;
                out.type = column->col_type;
                out.number = column->col_num;
                out.variableIndex = static_cast<int>(column->var_col_num);
                out.fixedOffset = column->fixed_offset;
                out.size = column->col_size;
                out.fixed = column->is_fixed != 0;
                table.columns.push_back(std::move(out));
            }
        }
        if (definition) mdb_free_tabledef(definition);
        if (!columns) table.columns.clear();
    }
    if (table.columns.size() != static_cast<std::size_t>(columnCount))
        damaged(what + " cannot be read");
    for (const FileColumn& column : table.columns) {
        if (column.number < 0 || column.number > kMaximumColumns || column.fixedOffset < 0 ||
            static_cast<std::size_t>(column.fixedOffset) > pageSize_ || column.size < 0 ||
            static_cast<std::size_t>(column.size) > pageSize_)
            damaged(what + " has an impossible column " + column.name);
        if (!column.fixed) table.hasVariableColumns = true;
    }
    table.dataPages = usageMapPages(usageMap, name);
    return table;
}

std::vector<std::uint32_t> JetFile::usageMapPages(std::uint32_t pageRow, const std::string& tableName) {
    const std::string what = "the page list of table " + tableName;
    std::size_t start = 0, end = 0;
    rowBytes(pageRow, scratch_, start, end, what);
    const std::vector<std::uint8_t> map(scratch_.begin() + static_cast<std::ptrdiff_t>(start),
                                        scratch_.begin() + static_cast<std::ptrdiff_t>(end));
    std::vector<std::uint32_t> pages;
    auto add = [&](std::uint64_t page) {
        if (page >= pageCount_)
            damaged("table " + tableName + " lists page " + std::to_string(page) +
                    ", beyond the end of the file (" + std::to_string(pageCount_) +
                    " pages; the file is truncated)");
        pages.push_back(static_cast<std::uint32_t>(page));
    };
    if (map.empty()) damaged(what + " is empty");
    if (map[0] == 0) {
        // A bitmap of pages from a first page on.
        if (map.size() < 5) damaged(what + " is cut short");
        const std::uint32_t first = u32(map, 1);
        for (std::size_t bit = 0; bit < (map.size() - 5) * 8; ++bit)
            if (map[5 + bit / 8] & (1u << (bit % 8))) add(static_cast<std::uint64_t>(first) + bit);
    } else if (map[0] == 1) {
        // A list of bitmap pages, each covering the pages of its stretch of the file.
        const std::size_t bitsPerPage = (pageSize_ - 4) * 8;
        for (std::size_t index = 0; 1 + 4 * index + 4 <= map.size(); ++index) {
            const std::uint32_t mapPage = u32(map, 1 + 4 * index);
            if (mapPage == 0) continue;
            readPage(mapPage, longValuePage_, what);
            if (longValuePage_[0] != 0x05)
                damaged(what + " (page " + std::to_string(mapPage) + ") is not a page bitmap");
            for (std::size_t bit = 0; bit < bitsPerPage; ++bit)
                if (longValuePage_[4 + bit / 8] & (1u << (bit % 8)))
                    add(static_cast<std::uint64_t>(index) * bitsPerPage + bit);
        }
    } else {
        damaged(what + " is of an unknown kind " + std::to_string(map[0]));
    }
    return pages;
}

void JetFile::readRows(const FileTable& table, std::size_t firstPage, std::size_t endPage,
                       const std::function<void(std::vector<Value>& row)>& onRow) {
    std::vector<Value> values(table.columns.size());
    std::vector<std::uint8_t> page, overflowPage, longValues;
    const std::string what = "table " + table.name;
    try {
        endPage = std::min(endPage, table.dataPages.size());
        for (std::size_t index = firstPage; index < endPage; ++index) {
            const std::uint32_t pageNumber = table.dataPages[index];
            readPage(pageNumber, page, what);
            if (page[0] != 0x01 || page[1] != 0x01)
                damaged("page " + std::to_string(pageNumber) + " of table " + table.name + " is not a data page");
            // A page the map lists that now belongs to another table is passed over.
            if (u32(page, 4) != table.definitionPage) continue;
            const unsigned count = u16(page, rowCountOffset_);
            if (rowCountOffset_ + 2 + 2 * static_cast<std::size_t>(count) > pageSize_)
                damaged("page " + std::to_string(pageNumber) + " of table " + table.name + " lists " +
                        std::to_string(count) + " rows");
            for (unsigned row = 0; row < count; ++row) {
                std::size_t start = 0, end = 0;
                unsigned flags = 0;
                const bool valid = findRow(page, row, start, end, flags);
                if (flags & kDeletedRow) continue;
                if (!valid)
                    damaged("row " + std::to_string(row) + " of page " + std::to_string(pageNumber) +
                            " of table " + table.name + " lies outside its page");
                const std::vector<std::uint8_t>* source = &page;
                // A row that grew lives elsewhere; its place holds the row and page number.
                for (int hops = 0; flags & kOverflowRow; ++hops) {
                    if (hops >= kMaximumOverflowHops || end - start < 4)
                        damaged("a moved row of page " + std::to_string(pageNumber) + " of table " +
                                table.name + " cannot be followed");
                    const unsigned targetRow = (*source)[start];
                    const std::uint32_t targetPage = u32(*source, start) >> 8;
                    readPage(targetPage, overflowPage, what);
                    if (overflowPage[0] != 0x01 || !findRow(overflowPage, targetRow, start, end, flags))
                        damaged("a moved row of table " + table.name + " is missing from page " +
                                std::to_string(targetPage));
                    flags &= kOverflowRow;  // the target is always marked deleted
                    source = &overflowPage;
                }
                crackRow(table, *source, start, end, values, longValues);
                onRow(values);
            }
        }
    } catch (const std::out_of_range&) {
        damaged("a row of table " + table.name + " refers beyond the end of its page");
    }
}

void JetFile::crackRow(const FileTable& table, const std::vector<std::uint8_t>& page, std::size_t start,
                       std::size_t end, std::vector<Value>& values, std::vector<std::uint8_t>& longValues) {
    const auto bad = [&](const std::string& detail) {
        damaged("a row of table " + table.name + " " + detail);
    };
    const std::size_t length = end - start;
    const std::size_t countSize = jet3_ ? 1 : 2;
    if (length < countSize) bad("is empty");
    const std::size_t rowColumns = jet3_ ? page[start] : u16(page, start);
    const std::size_t maskSize = (rowColumns + 7) / 8;
    if (length < countSize + maskSize) bad("is shorter than its null mask");
    const std::size_t maskStart = end - maskSize;

    // The offsets of the variable-length values, relative to the row's start; the last one
    // is the end of the variable data.
    std::size_t variableCount = 0;
    std::vector<std::size_t> offsets;
    std::size_t dataLimit = maskStart - start;
    if (table.hasVariableColumns) {
        if (jet3_) {
            if (length < countSize + maskSize + 1) bad("has no variable-length table");
            variableCount = page[maskStart - 1];
            const std::size_t last = end - 1;
            std::size_t jumps = (length - 1) / 256;
            if (last < maskSize + jumps + 1 + start + countSize + variableCount) bad("has a damaged offset table");
            const std::size_t columnPointer = last - maskSize - jumps - 1;
            if ((columnPointer - start - variableCount) / 256 < jumps) --jumps;
            std::size_t jumpsUsed = 0;
            offsets.resize(variableCount + 1);
            for (std::size_t i = 0; i <= variableCount; ++i) {
                if (jumpsUsed < jumps && i == page[last - maskSize - jumpsUsed - 1]) ++jumpsUsed;
                offsets[i] = page[columnPointer - i] + 256 * jumpsUsed;
            }
            dataLimit = columnPointer - variableCount - start;
        } else {
            if (length < countSize + maskSize + 2) bad("has no variable-length table");
            variableCount = u16(page, maskStart - 2);
            const std::size_t tableSize = 2 + 2 * (variableCount + 1);
            if (length < countSize + maskSize + tableSize) bad("has a damaged offset table");
            offsets.resize(variableCount + 1);
            for (std::size_t i = 0; i <= variableCount; ++i) offsets[i] = u16(page, maskStart - 4 - 2 * i);
            dataLimit = maskStart - tableSize - start;
        }
        for (std::size_t i = 0; i <= variableCount; ++i) {
            if (offsets[i] < countSize || offsets[i] > dataLimit || (i > 0 && offsets[i] < offsets[i - 1]))
                bad("has variable-length values outside the row");
        }
    }

    for (std::size_t index = 0; index < table.columns.size(); ++index) {
        const FileColumn& column = table.columns[index];
        Value& value = values[index];
        const auto type = static_cast<FileType>(column.type);
        if (static_cast<std::size_t>(column.number) >= rowColumns) {
            // A column added after the row was written.
            value = type == FileType::Boolean ? Value(std::int64_t{0}) : Value();
            continue;
        }
        const bool present = (page[maskStart + column.number / 8] >> (column.number % 8)) & 1;
        if (type == FileType::Boolean) {
            value = std::int64_t{present ? 1 : 0};
            continue;
        }
        if (!present) {
            value = std::monostate{};
            continue;
        }
        const std::uint8_t* data = nullptr;
        std::size_t size = 0;
        if (column.fixed) {
            const std::size_t offset = countSize + static_cast<std::size_t>(column.fixedOffset);
            size = static_cast<std::size_t>(column.size);
            if (offset + size > dataLimit) bad("is shorter than its fixed-length values");
            data = page.data() + start + offset;
        } else {
            if (static_cast<std::size_t>(column.variableIndex) >= variableCount) {
                value = std::monostate{};
                continue;
            }
            const std::size_t from = offsets[static_cast<std::size_t>(column.variableIndex)];
            const std::size_t to = offsets[static_cast<std::size_t>(column.variableIndex) + 1];
            data = page.data() + start + from;
            size = to - from;
        }
        auto need = [&](std::size_t bytes) {
            if (size < bytes) bad("holds a cut-short value in column " + column.name);
        };
        switch (type) {
            case FileType::Byte:
                need(1);
                value = std::int64_t{data[0]};
                break;
            case FileType::Integer:
                need(2);
                value = std::int64_t{static_cast<std::int16_t>(data[0] | (data[1] << 8))};
                break;
            case FileType::Long:
            case FileType::Complex:
                need(4);
                value = std::int64_t{static_cast<std::int32_t>(u32(data))};
                break;
            case FileType::Single: {
                need(4);
                const std::uint32_t bits = u32(data);
                float number;
                std::memcpy(&number, &bits, sizeof number);
                value = static_cast<double>(number);
                break;
            }
            case FileType::Double:
            case FileType::DateTime: {
                need(8);
                const std::uint64_t bits = u64(data);
                double number;
                std::memcpy(&number, &bits, sizeof number);
                value = number;
                break;
            }
            case FileType::Money:
                need(8);
                value = static_cast<double>(static_cast<std::int64_t>(u64(data))) / 10000.0;
                break;
            case FileType::Text:
                value = decodeText(data, size);
                break;
            case FileType::Memo:
                value = readMemo(table, column, data, size, longValues);
                break;
            default:
                value = std::monostate{};
                break;
        }
    }
}

std::string JetFile::decodeText(const std::uint8_t* bytes, std::size_t length) const {
    if (jet3_) return platform::codePageToUtf8(std::string_view(reinterpret_cast<const char*>(bytes), length), codePage_);
    std::vector<std::uint16_t> units;
    units.reserve(length);
    if (length >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        // Compressed: single bytes stand for the characters U+0001 to U+00FF; a zero byte
        // switches between single bytes and two-byte units.
        bool compressed = true;
        std::size_t i = 2;
        while (i < length) {
            if (bytes[i] == 0) {
                compressed = !compressed;
                ++i;
            } else if (compressed) {
                units.push_back(bytes[i]);
                ++i;
            } else if (i + 1 < length) {
                units.push_back(static_cast<std::uint16_t>(bytes[i] | (bytes[i + 1] << 8)));
                i += 2;
            } else {
                break;
            }
        }
    } else {
        for (std::size_t i = 0; i + 1 < length; i += 2)
            units.push_back(static_cast<std::uint16_t>(bytes[i] | (bytes[i + 1] << 8)));
    }
    return utf16ToUtf8(units);
}

Value JetFile::readMemo(const FileTable& table, const FileColumn& column, const std::uint8_t* field,
                        std::size_t length, std::vector<std::uint8_t>& longValues) {
    const std::string what = "a long text of column " + column.name + " of table " + table.name;
    if (length < 12) damaged(what + " is cut short");
    const std::uint32_t header = u32(field);
    const std::size_t size = header & 0x3FFFFFFF;
    if (header & 0x80000000u) return decodeText(field + 12, length - 12);  // stored in the row
    std::size_t start = 0, end = 0;
    if (header & 0x40000000u) {  // one row of a long-value page
        rowBytes(u32(field + 4), longValues, start, end, what);
        return decodeText(longValues.data() + start, std::min(end - start, size));
    }
    if ((header >> 24) != 0) damaged(what + " is of an unknown kind");
    // A chain of rows, each beginning with the page and row of the next one.
    std::vector<std::uint8_t> bytes;
    std::uint32_t next = u32(field + 4);
    for (std::uint32_t hops = 0; next != 0 && bytes.size() < size; ++hops) {
        if (hops > pageCount_) damaged(what + " runs in a circle");
        rowBytes(next, longValues, start, end, what);
        if (end - start < 4) damaged(what + " is cut short");
        next = u32(longValues, start);
        bytes.insert(bytes.end(), longValues.begin() + static_cast<std::ptrdiff_t>(start + 4),
                     longValues.begin() + static_cast<std::ptrdiff_t>(end));
    }
    if (bytes.size() > size) bytes.resize(size);
    return decodeText(bytes.data(), bytes.size());
}

void JetFile::readCatalog() {
    const FileTable catalog = describeTable("MSysObjects", kCatalogDefinitionPage);
    auto columnIndex = [&](const char* name) {
        for (std::size_t i = 0; i < catalog.columns.size(); ++i)
            if (equalsIgnoringCase(catalog.columns[i].name, name)) return i;
        damaged(std::string("its catalog has no column ") + name);
    };
    const std::size_t idColumn = columnIndex("Id");
    const std::size_t nameColumn = columnIndex("Name");
    const std::size_t typeColumn = columnIndex("Type");
    const std::size_t flagsColumn = columnIndex("Flags");
    struct Entry {
        std::string name;
        std::uint32_t page;
    };
    std::vector<Entry> entries;
    readRows(catalog, [&](std::vector<Value>& row) {
        const auto* id = std::get_if<std::int64_t>(&row[idColumn]);
        const auto* name = std::get_if<std::string>(&row[nameColumn]);
        const auto* type = std::get_if<std::int64_t>(&row[typeColumn]);
        const auto* flags = std::get_if<std::int64_t>(&row[flagsColumn]);
        if (!id || !name || name->empty() || !type) return;
        const std::uint32_t flagBits = flags ? static_cast<std::uint32_t>(*flags) : 0;
        // Tables (kind 1) that are neither system nor hidden tables.
        if ((*type & 0x7F) != 1 || (flagBits & 0x80000002u) != 0) return;
        entries.push_back({*name, static_cast<std::uint32_t>(*id) & 0x00FFFFFFu});
    });
    for (const Entry& entry : entries) tables_.push_back(describeTable(entry.name, entry.page));
}

}  // namespace kolmar::jet::detail
