#pragma once
// Everything the passes of a conversion share: the navigation database objects, the working
// tables, the three folder strings and the progress panel. The form owns one; each pass
// works on it.

#include <cstddef>
#include <string>
#include <vector>

#include "data/navigation_database.h"
#include "data/progress.h"
#include "data/work_table.h"

namespace kolmar::data {

// A file a pass has written completely.
struct WrittenFile {
    std::string path;  // ANSI
    std::size_t lines = 0;
};

struct ConversionState {
    ConversionState();
    ConversionState(const ConversionState&) = delete;
    ConversionState& operator=(const ConversionState&) = delete;

    NavigationDatabase db;

    WorkTable navxp;
    WorkTable iloc;
    WorkTable igs;
    WorkTable idme;
    WorkTable air_m;

    std::string ExeDir;  // no trailing separator
    std::string NdPath;  // ends with the separator
    std::string XpPath;  // ends with the separator

    PassProgress* progress = nullptr;  // never null while a pass runs

    std::vector<WrittenFile> written;

    // ExeDir + separator + "earth_nav.ori".
    std::string originalNavaidFile() const;
};

}  // namespace kolmar::data
