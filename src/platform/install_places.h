// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the two simulators record on this machine the folders they were installed into, so
// that the folder prompt can offer them (a folder offered is only a default the user confirms
// or changes). Paths are in the file system's spelling (paths.h); nothing here raises.

#include <string>

namespace kolmar::platform {

// The folder of Microsoft Flight Simulator 9 as its installer recorded it: the value
// "EXE Path" of the registry key HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Microsoft Games\Flight
// Simulator\9.0 (the key FS9's own installer writes and its add-ons' installers read), in the
// registry's 32-bit view first (SOFTWARE\Wow6432Node on a 64-bit Windows, where the 32-bit
// simulator's installer writes it), then in its 64-bit view; empty when neither holds it.
// Empty on systems without a registry.
std::string flightSimulator9Folder();

// The folder in which X-Plane's installer lists the folders of X-Plane's installations, one a
// line, in x-plane_install_11.txt and x-plane_install_12.txt: the user's local application
// data on Windows (%LOCALAPPDATA%, the known folder FOLDERID_LocalAppData), ~/.x-plane on
// Linux (without trailing separator; empty when it cannot be told).
std::string xplaneInstallListFolder();

}  // namespace kolmar::platform
