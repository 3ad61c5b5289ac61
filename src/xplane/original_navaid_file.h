// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What X-Plane (or another provider of navigation data) had in a folder the program writes
// into, kept before it is replaced, and the record by which a later run tells the program's
// own files from X-Plane's.
//
// The copies of a folder ("earth_nav.ori", "earth_fix.ori", "earth_awy.ori") lie in a folder
// of their own below DataDir, named after the X-Plane folder, so that two X-Plane folders
// converted from one settings folder never overwrite each other's originals. A file is copied
// when it is not one the program wrote; a file the program wrote keeps the copy made before it.
// The files written are recognised by their SHA-256 sums, which "earth_nav.sha256" in DataDir
// keeps (the latest few of each name, so that a run whose file never took its place does not
// make the one before it unknown), and the classic files written before the fix and airway
// files had sums by their version line.

#include <string>
#include <string_view>

#include "navdata/conversion_state.h"

namespace kolmar::xplane {

// The folder below DataDir that keeps the originals of `folder` (the folder the three files go
// into, ending with the separator): its path with " - " between its names, for instance
// "home - pilot - X-Plane 10 - Resources - default data". The folder names the X-Plane folder
// it belongs to in its file "folder.txt"; a folder of that name that belongs to another gets a
// number after it. The folder is not created. A "folder.txt" that is no regular file raises
// kolmar::FileError naming it.
std::string originalsFolder(const navdata::ConversionState& state, const std::string& folder);

// Makes `copies` (a folder from originalsFolder) the folder of the originals of `folder`:
// creates it and names the X-Plane folder in its file "folder.txt". Failures raise
// kolmar::FileError.
void claimOriginalsFolder(const std::string& copies, const std::string& folder);

// True when the file at `path` is one the program wrote: its sum is recorded, or it is a
// classic file whose version line is the program's ("600 Version - 2013.10").
bool writtenByTheProgram(const navdata::ConversionState& state, const std::string& path);

// Copies XpPath + "earth_nav.dat" to state.originalNavaidFile(), unless it is a file the
// program wrote and the copy holds the original already. Returns true when it copied.
bool keepOriginalNavaidFile(const navdata::ConversionState& state);

// Records `sum`, the SHA-256 sum of the file `name` ("earth_fix.dat") written complete and
// about to replace X-Plane's. Failures raise kolmar::FileError; the file must not take its
// place then, or the next run would take it for X-Plane's.
void recordWrittenFile(const navdata::ConversionState& state, std::string_view name, const std::string& sum);
void recordWrittenNavaidFile(const navdata::ConversionState& state, const std::string& sum);

// The record's name: DataDir + separator + "earth_nav.sha256".
std::string writtenNavaidRecord(const navdata::ConversionState& state);

}  // namespace kolmar::xplane
