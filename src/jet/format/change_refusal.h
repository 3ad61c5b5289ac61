// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The errors that refuse a change of an existing database file, in the one wording of every
// part of the changer (and of the format structures a change keeps): a file the changer cannot
// change, and a damaged one.

#include <string>

#include "platform/error.h"

namespace kolmar::jet::format {

// "Cannot change the database 'nd.mdb': <reason>."
inline Error changeRefusal(const std::string& displayName, const std::string& reason) {
    return Error("Cannot change the database '" + displayName + "': " + reason + ".");
}

// "The database file 'nd.mdb' is damaged: <detail>; let Microsoft Access compact and repair
// it, or keep it unchanged with kolmar-cli --keep-database."
inline Error damagedFile(const std::string& displayName, const std::string& detail) {
    return Error("The database file '" + displayName + "' is damaged: " + detail +
                 "; let Microsoft Access compact and repair it, or keep it unchanged with kolmar-cli --keep-database.");
}

}  // namespace kolmar::jet::format
