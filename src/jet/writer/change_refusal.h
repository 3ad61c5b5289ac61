// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The error that refuses a change of an existing database file, in the one wording of every
// part of the changer.

#include <string>

#include "platform/error.h"

namespace kolmar::jet::writer {

// "Cannot change the database 'nd.mdb': <reason>."
inline Error changeRefusal(const std::string& displayName, const std::string& reason) {
    return Error("Cannot change the database '" + displayName + "': " + reason + ".");
}

}  // namespace kolmar::jet::writer
