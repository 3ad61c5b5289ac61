#pragma once
// Reading of a Jet 3 or Jet 4 ".mdb" file. libmdb opens the file, reads its pages and the
// table definitions; the catalog, the usage maps, the rows and the long values are decoded
// here, with every offset checked against its page, so that a damaged or truncated file is
// reported as such and never read out of bounds. Rows come in stored order: data pages in
// ascending page order, rows in the order of the page's row table.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "jet/value.h"

namespace kolmar::jet::detail {

// The column kinds of a Jet file (libmdb's MDB_* type codes).
enum class FileType : int {
    Boolean = 0x01,
    Byte = 0x02,
    Integer = 0x03,
    Long = 0x04,
    Money = 0x05,
    Single = 0x06,
    Double = 0x07,
    DateTime = 0x08,
    Binary = 0x09,
    Text = 0x0a,
    Ole = 0x0b,
    Memo = 0x0c,
    ReplicationId = 0x0f,
    Numeric = 0x10,
    Complex = 0x12,
};

struct FileColumn {
    std::string name;  // UTF-8
    int type = 0;      // FileType code
    int number = 0;    // bit of the row's null mask
    int variableIndex = 0;
    int fixedOffset = 0;
    int size = 0;  // bytes as stored
    bool fixed = false;
};

struct FileTable {
    std::string name;  // UTF-8, as the catalog spells it
    std::uint32_t definitionPage = 0;
    std::vector<FileColumn> columns;
    std::vector<std::uint32_t> dataPages;  // ascending
    bool hasVariableColumns = false;
};

class JetFile {
public:
    // Opens the file at `nativePath`; errors name it as `displayName` (the ANSI path).
    JetFile(const std::string& nativePath, const std::string& displayName);
    ~JetFile();
    JetFile(const JetFile&) = delete;
    JetFile& operator=(const JetFile&) = delete;

    const std::string& displayName() const { return displayName_; }
    int languageId() const { return languageId_; }
    bool isJet3() const { return jet3_; }

    // The user tables of the catalog.
    const std::vector<FileTable>& tables() const { return tables_; }
    // The user table of that name, letter case not counting; nullptr when there is none.
    const FileTable* findTable(std::string_view name) const;

    // Calls `onRow` with the values of every row of `table` in stored order. Texts are
    // UTF-8; Boolean, Byte, Integer, Long and Complex give integers (true is 1); Single,
    // Double, Money and DateTime give doubles (the stored bits for Double); binary kinds give
    // NULL. Several threads may each read a table at once.
    void readRows(const FileTable& table, const std::function<void(std::vector<Value>& row)>& onRow) {
        readRows(table, 0, table.dataPages.size(), onRow);
    }
    // The rows of the data pages `table.dataPages[firstPage]` up to (without) `endPage`.
    void readRows(const FileTable& table, std::size_t firstPage, std::size_t endPage,
                  const std::function<void(std::vector<Value>& row)>& onRow);

private:
    struct Handle;
    struct RowSpan {
        const std::vector<std::uint8_t>* page;
        std::size_t start;
        std::size_t end;  // one past the last byte
    };

    [[noreturn]] void damaged(const std::string& detail) const;
    void readPage(std::uint32_t number, std::vector<std::uint8_t>& out, const std::string& what);
    void checkDefinitionPages(std::uint32_t firstPage, const std::string& tableName);
    FileTable describeTable(const std::string& name, std::uint32_t definitionPage);
    std::vector<std::uint32_t> usageMapPages(std::uint32_t pageRow, const std::string& tableName);
    bool findRow(const std::vector<std::uint8_t>& page, unsigned row, std::size_t& start, std::size_t& end,
                 unsigned& flags) const;
    void rowBytes(std::uint32_t pageRow, std::vector<std::uint8_t>& page, std::size_t& start, std::size_t& end,
                  const std::string& what);
    // `longValues` is the reading thread's buffer for the pages of long values.
    void crackRow(const FileTable& table, const std::vector<std::uint8_t>& page, std::size_t start,
                  std::size_t end, std::vector<Value>& values, std::vector<std::uint8_t>& longValues);
    std::string decodeText(const std::uint8_t* bytes, std::size_t length) const;
    Value readMemo(const FileTable& table, const FileColumn& column, const std::uint8_t* field,
                   std::size_t length, std::vector<std::uint8_t>& longValues);
    void readCatalog();

    std::string displayName_;
    std::unique_ptr<Handle> handle_;
    std::size_t pageSize_ = 4096;
    std::uint32_t pageCount_ = 0;
    std::size_t rowCountOffset_ = 12;
    bool jet3_ = false;
    int languageId_ = 1033;
    int codePage_ = 1252;
    std::vector<FileTable> tables_;
    // Buffers of the catalog's reading, which happens before any table is read.
    std::vector<std::uint8_t> scratch_, longValuePage_;
    std::mutex pageMutex_;  // libmdb's handle reads one page at a time
};

}  // namespace kolmar::jet::detail
