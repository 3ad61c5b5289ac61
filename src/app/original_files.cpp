// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/original_files.h"

#include <filesystem>
#include <system_error>

#include "xplane/original_navaid_file.h"
#include "platform/file_checksum.h"
#include "platform/file_copy.h"
#include "platform/paths.h"

namespace kolmar::app {

namespace {

constexpr const char* kFileNames[] = {"earth_nav", "earth_fix", "earth_awy"};

class OriginalFiles {
public:
    OriginalFiles(navdata::ConversionState& state, xp11::LayoutRun* run)
        : state_(state),
          run_(run),
          folder_(run ? run->layout.folder : state.XpPath),
          copies_(xplane::originalsFolder(state, folder_)) {}

    void keep() {
        const bool navaidsWritten = written(current("earth_nav"));
        if (navaidsWritten && !platform::fileExists(copy("earth_nav"))) takeEarlierCopies();
        for (const char* name : {"earth_fix", "earth_awy"})
            if (platform::fileExists(current(name)) && !written(current(name))) keepCopy(name);
        if (!run_) {
            // X-Plane's own navaid file, or an update of it; the program's keeps the copy.
            if (!(navaidsWritten && platform::fileExists(copy("earth_nav")))) keepCopy("earth_nav");
            state_.oldNavaidFile = copy("earth_nav");
            return;
        }
        if (platform::fileExists(current("earth_nav")) && !navaidsWritten) keepCopy("earth_nav");
        if (platform::fileExists(copy("earth_nav"))) run_->oldNavaidFile = copy("earth_nav");
        state_.oldNavaidFile = run_->oldNavaidFile;
    }

private:
    std::string current(const char* name) const { return folder_ + name + ".dat"; }
    std::string copy(const char* name) const { return copies_ + platform::pathSeparator() + name + ".ori"; }
    std::string earlierCopy(const char* name) const {
        return state_.DataDir + platform::pathSeparator() + name + ".ori";
    }

    bool written(const std::string& path) const {
        return xplane::writtenByTheProgram(state_, path) || (run_ && xp11::writtenByThisProgram(path));
    }

    void claim() {
        if (claimed_) return;
        xplane::claimOriginalsFolder(copies_, folder_);
        claimed_ = true;
    }

    void keepCopy(const char* name) {
        claim();
        platform::copyFileWithTime(current(name), copy(name));
    }

    // The copies of an earlier version, which kept one set of originals in DataDir itself.
    // In Custom Data that version's navaid copy is the default data's after a second run,
    // which is read from the default data anyway.
    void takeEarlierCopies() {
        for (const char* name : kFileNames) {
            const std::string earlier = earlierCopy(name);
            if (!platform::fileExists(earlier) || platform::fileExists(copy(name))) continue;
            if (run_ && std::string_view(name) == "earth_nav" && platform::fileExists(run_->oldNavaidFile) &&
                platform::sha256OfFile(earlier) == platform::sha256OfFile(run_->oldNavaidFile))
                continue;
            claim();
            std::error_code error;
            std::filesystem::rename(platform::nativePath(earlier), platform::nativePath(copy(name)), error);
            if (error) platform::copyFileWithTime(earlier, copy(name));
        }
    }

    navdata::ConversionState& state_;
    xp11::LayoutRun* run_;
    std::string folder_;
    std::string copies_;
    bool claimed_ = false;
};

}  // namespace

void keepOriginalFiles(navdata::ConversionState& state, xp11::LayoutRun* run) { OriginalFiles(state, run).keep(); }

}  // namespace kolmar::app
