// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The login dialog of the database (a template in kolmar.rc): the database's name, the user
// name and the password. Enter confirms, Esc cancels.

#include <windows.h>

#include <optional>
#include <string>

#include "jet/store/database.h"

namespace kolmar::win32 {

// Asks for the login to the database `connectionName` (ANSI); nothing when cancelled.
std::optional<jet::Login> askLogin(HWND owner, const std::string& connectionName);

}  // namespace kolmar::win32
