// SPDX-License-Identifier: GPL-3.0-or-later
#include "jet/format/header_page.h"

#include <array>
#include <bit>
#include <cstring>
#include <optional>
#include <vector>

#include "jet/format/change_refusal.h"
#include "jet/format/data_page.h"
#include "jet/format/rc4.h"
#include "jet/format/usage_map.h"

namespace kolmar::jet::format {

namespace {

constexpr std::size_t kEncodedStart = kMaskedHeaderStart;
constexpr std::size_t kEncodedLength = kMaskedHeaderLengthJet4;
constexpr std::size_t kPasswordOffset = 0x42;
constexpr std::size_t kPasswordLength = 40;
constexpr std::size_t kCreationDateOffset = 0x72;
constexpr std::size_t kCodePageOffset = 0x3C;
constexpr std::size_t kSortOrderOffsetJet3 = 0x3A;
constexpr std::size_t kSortOrderOffsetJet4 = 0x6E;

}  // namespace

void writeHeaderPage(Page& page, double creationDate) {
    page.fill(0);
    std::uint8_t* p = page.data();
    put32(p + 0x00, 0x00000100);
    std::memcpy(p + kSignatureOffset, kJetSignature, sizeof kJetSignature);
    put32(p + kVersionOffset, kJet4Version);
    // The area kept encoded.
    static constexpr std::uint8_t kCounters[] = {0x00, 0x01, 0x00, 0x00, 0x01, 0x01, 0x00, 0x00,
                                                 0x02, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00,
                                                 0x04, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00};
    std::memcpy(p + 0x18, kCounters, sizeof kCounters);
    put16(p + kCodePageOffset, 1252);
    put32(p + kDatabaseKeyOffset, 0);  // no database key: pages are not encrypted
    // The database password, 40 bytes: an empty password leaves only the mask that the
    // creation date gives, its whole days repeated.
    for (std::size_t i = kPasswordOffset; i < kPasswordOffset + kPasswordLength; i += 4)
        put32(p + i, static_cast<std::uint32_t>(static_cast<std::int32_t>(creationDate)));
    put32(p + 0x6A, 0x000021AA);
    put16(p + kSortOrderOffsetJet4, 0x0409);  // General
    put64(p + kCreationDateOffset, std::bit_cast<std::uint64_t>(creationDate));
    rc4(p + kEncodedStart, kEncodedLength, kHeaderKey);
    put32(p + 0x98, 0x00000654);
    std::memcpy(p + 0x9C, "4.0", 4);
    p[0xE00] = 0x01;
    for (std::size_t i = 0xE01; i < kPageSize; i += 2) p[i] = 0x01;
}

namespace {

Page decodedHeader(const Page& header) {
    Page decoded = header;
    rc4(decoded.data() + kEncodedStart, kEncodedLength, kHeaderKey);
    return decoded;
}

}  // namespace

void maskHeaderArea(std::uint8_t* header, std::size_t length) { rc4(header + kEncodedStart, length, kHeaderKey); }

HeaderFields headerFields(std::span<const std::uint8_t> header, bool jet3) {
    const std::size_t length = jet3 ? kMaskedHeaderLengthJet3 : kMaskedHeaderLengthJet4;
    std::vector<std::uint8_t> area(header.begin() + kEncodedStart, header.begin() + static_cast<std::ptrdiff_t>(kEncodedStart + length));
    rc4(area.data(), area.size(), kHeaderKey);
    const auto field16 = [&](std::size_t offset) { return static_cast<int>(get16(area.data() + offset - kEncodedStart)); };
    return {field16(jet3 ? kSortOrderOffsetJet3 : kSortOrderOffsetJet4), field16(kCodePageOffset),
            get32(area.data() + kDatabaseKeyOffset - kEncodedStart)};
}

std::uint32_t databaseKey(const Page& header) { return headerFields(header, false).databaseKey; }

namespace {

// The mask over the password field: the creation date's whole days as a 32-bit integer; none
// when the date is no number such an integer holds (a damaged header).
std::optional<std::uint32_t> passwordMask(const Page& decoded) {
    const double creationDate = std::bit_cast<double>(get64(decoded.data() + kCreationDateOffset));
    if (!(creationDate > -2147483649.0 && creationDate < 2147483648.0)) return std::nullopt;
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(creationDate));
}

}  // namespace

bool hasDatabasePassword(const Page& header) {
    const Page decoded = decodedHeader(header);
    // A password field whose mask is not known is not known to be empty.
    const std::optional<std::uint32_t> mask = passwordMask(decoded);
    if (!mask) return true;
    std::uint8_t bytes[4];
    put32(bytes, *mask);
    for (std::size_t i = 0; i < kPasswordLength; ++i)
        if ((decoded[kPasswordOffset + i] ^ bytes[i % 4]) != 0) return true;
    return false;
}

void checkPagesCanChange(const Page& header, const std::string& displayName) {
    if (get32(header.data() + kVersionOffset) != kJet4Version)
        throw changeRefusal(displayName, "only Jet 4 (Access 2000 to 2003) files are changed");
    if (databaseKey(header) != 0) throw changeRefusal(displayName, "it is encrypted");
    if (!passwordMask(decodedHeader(header)))
        throw damagedFile(displayName, "the creation date on its first page, which masks the database password, is not a date");
    if (hasDatabasePassword(header)) throw changeRefusal(displayName, "it is protected by a database password");
}

void writeGlobalUsageMap(Page& page, std::uint32_t pageCount) {
    // A data page holding two map rows: the free pages, then an empty map.
    page.fill(0);
    page[0] = kDataPage;
    page[1] = kPageMark;
    put32(page.data() + kOwnerOffset, kGlobalUsageMapPage);
    const std::uint32_t start = freeMapWindowStart(pageCount, kInlineMapPages);
    std::vector<std::uint32_t> free;
    for (std::uint32_t n = std::max(pageCount, start); n < start + kInlineMapPages; ++n) free.push_back(n);
    Bytes freeMap = inlineUsageMap(start, free);
    Bytes emptyMap = inlineUsageMap(0, {});
    std::size_t first = kPageSize - freeMap.size();
    std::size_t second = first - emptyMap.size();
    std::copy(freeMap.begin(), freeMap.end(), page.begin() + static_cast<std::ptrdiff_t>(first));
    std::copy(emptyMap.begin(), emptyMap.end(), page.begin() + static_cast<std::ptrdiff_t>(second));
    put16(page.data() + kLayout.rowCountOffset, 2);
    put16(page.data() + kDataPageHeaderSize, static_cast<std::uint32_t>(first));
    put16(page.data() + kDataPageHeaderSize + 2, static_cast<std::uint32_t>(second));
    put16(page.data() + kFreeSpaceOffset, static_cast<std::uint32_t>(second - (kDataPageHeaderSize + 4)));
}

}  // namespace kolmar::jet::format
