#pragma once
// The pages of a Jet 4 database file being built, and the byte order helpers the page builders
// share. A file is a sequence of 4096-byte pages; page 0 is the header, page 1 the global usage
// map, page 2 the table definition of the system catalog. Builders allocate pages here, in the
// order they need them, and fill them in place.

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace kolmar::jet::writer {

inline constexpr std::size_t kPageSize = 4096;

using Page = std::array<std::uint8_t, kPageSize>;
using Bytes = std::vector<std::uint8_t>;

// Page type codes (the first byte of a page).
enum PageType : std::uint8_t {
    kHeaderPage = 0x00,
    kDataPage = 0x01,
    kTableDefinitionPage = 0x02,
    kIndexNodePage = 0x03,
    kIndexLeafPage = 0x04,
    kUsageMapPage = 0x05,
};

// Little-endian stores and loads, and the big-endian forms index entries use.
inline void put16(std::uint8_t* at, std::uint32_t value) {
    at[0] = static_cast<std::uint8_t>(value);
    at[1] = static_cast<std::uint8_t>(value >> 8);
}
inline void put32(std::uint8_t* at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}
inline void put64(std::uint8_t* at, std::uint64_t value) {
    for (int i = 0; i < 8; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}
inline std::uint32_t get16(const std::uint8_t* at) { return at[0] | (at[1] << 8); }
inline std::uint32_t get32(const std::uint8_t* at) {
    return static_cast<std::uint32_t>(at[0]) | (static_cast<std::uint32_t>(at[1]) << 8) |
           (static_cast<std::uint32_t>(at[2]) << 16) | (static_cast<std::uint32_t>(at[3]) << 24);
}

// Appends to a byte vector.
inline void append8(Bytes& out, std::uint32_t value) { out.push_back(static_cast<std::uint8_t>(value)); }
inline void append16(Bytes& out, std::uint32_t value) {
    append8(out, value);
    append8(out, value >> 8);
}
inline void append32(Bytes& out, std::uint32_t value) {
    append16(out, value);
    append16(out, value >> 16);
}
inline void append64(Bytes& out, std::uint64_t value) {
    append32(out, static_cast<std::uint32_t>(value));
    append32(out, static_cast<std::uint32_t>(value >> 32));
}
inline void appendBytes(Bytes& out, std::span<const std::uint8_t> bytes) {
    out.insert(out.end(), bytes.begin(), bytes.end());
}

// A row's address as data pages and long-value references store it: the page number in the
// upper three bytes, the row number on that page in the low byte.
struct RowPointer {
    std::uint32_t page = 0;
    std::uint8_t row = 0;
    std::uint32_t encoded() const { return (page << 8) | row; }
    friend bool operator==(const RowPointer&, const RowPointer&) = default;
};

class PageFile {
public:
    // A new page filled with zeros; returns its number.
    std::uint32_t allocate();
    Page& page(std::uint32_t number);
    const Page& page(std::uint32_t number) const;
    std::uint32_t pageCount() const { return static_cast<std::uint32_t>(pages_.size()); }

    // The whole file as bytes.
    Bytes bytes() const;

private:
    std::vector<Page> pages_;
};

// Writes `bytes` to `target` so that a failure leaves no half-written file behind: the bytes
// go to a temporary file in the target's folder, which replaces the target only when every
// byte is on disk; a replaced file keeps its permission bits. Raises kolmar::Error naming the
// file and the reason on failure.
void writeFileAtomically(const std::filesystem::path& target, std::span<const std::uint8_t> bytes);

}  // namespace kolmar::jet::writer
