// SPDX-License-Identifier: GPL-3.0-or-later
// Windows: a file marked read-only by its attribute, which no user may write, not even an
// administrator; or a file or folder whose security lets administrators alone change it, as
// Windows gives the folders of Program Files, where Flight Simulator 9 usually lies. (The
// program asks for no elevation and no virtual store: its manifest runs it "as invoker", and a
// 64-bit program is never redirected, so that a write there fails rather than being lost.)
#include "jet/change/write_refusal.h"

namespace kolmar::jet::change {

namespace {

constexpr char kKeepUnchanged[] = "or keep the file unchanged with kolmar-cli --keep-database";

}  // namespace

std::string fileNotWritable(platform::WriteAccess access) {
    if (access == platform::WriteAccess::NotPermitted)
        return std::string("this user may not write it (only administrators may, as in Program Files); run kolmar as "
                           "administrator, ") +
               kKeepUnchanged;
    return std::string("the file is read-only (its Read-only attribute is set); clear the attribute in the file's "
                       "Properties, ") +
           kKeepUnchanged;
}

std::string folderNotWritable(platform::WriteAccess) {
    return std::string("this user may not write in its folder, where the changed file is made (only administrators "
                       "may, as in Program Files); run kolmar as administrator, ") +
           kKeepUnchanged;
}

}  // namespace kolmar::jet::change
