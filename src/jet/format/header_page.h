// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Page 0, the database definition page (its masked area read, a new one written, whether one
// can be changed), and page 1, the global usage map of a new file.

#include <cstdint>
#include <span>
#include <string>

#include "jet/format/page_channel.h"

namespace kolmar::jet::format {

// The header of an unencrypted Jet 4 database with an empty database password, the General
// sort order and code page 1252, created at `creationDate` (days since 30 December 1899). The
// bytes from 0x18 on are kept RC4-encoded, as Jet keeps them.
void writeHeaderPage(Page& page, double creationDate);

// Masks or unmasks (the same operation) the `length` bytes from 0x18 of a header page, which
// Jet keeps RC4-encoded: 128 in Jet 4, 126 in Jet 3.
void maskHeaderArea(std::uint8_t* header, std::size_t length);

// What the masked area of a header page says: the sort order of the database (a language),
// its code page (0 where the header gives none) and its database key.
struct HeaderFields {
    int languageId = 0;
    int codePage = 0;
    std::uint32_t databaseKey = 0;
};
// The fields of `header`, a header page of Jet 3 (`jet3`) or Jet 4 as the file holds it
// (masked); it holds the masked area whole.
HeaderFields headerFields(std::span<const std::uint8_t> header, bool jet3);

// The database key of a Jet 4 file's header: when not zero, its pages are encrypted.
std::uint32_t databaseKey(const Page& header);

// Whether the header of a Jet 4 file holds a database password (what is left of the password
// field once decoded and its mask removed is not all zeros); true when the mask (made from the
// creation date) cannot be, as the date is damaged.
bool hasDatabasePassword(const Page& header);

// Raises kolmar::Error naming the file as `displayName` when a file with this header is not
// one whose pages can be changed in place: "Cannot change the database ..." for a file that is
// not Jet 4 (Access 2000 to 2003), encrypted or protected by a database password, damagedFile
// (page_ownership.h) for a creation date that is not a date (the password field cannot be read).
void checkPagesCanChange(const Page& header, const std::string& displayName);

// Page 1: the map of the pages that are free, here every page from `pageCount` on.
void writeGlobalUsageMap(Page& page, std::uint32_t pageCount);

}  // namespace kolmar::jet::format
