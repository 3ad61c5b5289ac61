// SPDX-License-Identifier: GPL-3.0-or-later
#include "jet/change/database_file_change.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <future>
#include <iterator>
#include <span>
#include <utility>
#include <vector>

#include "jet/change/changed_objects.h"
#include "jet/change/page_ownership.h"
#include "jet/change/size_limit.h"
#include "jet/change/table_replacement.h"
#include "jet/create/jet_writer.h"
#include "jet/format/change_refusal.h"
#include "platform/ascii_text.h"
#include "platform/error.h"
#include "platform/file_change.h"
#include "platform/safe_replace.h"
#include "platform/side_by_side.h"
#include "platform/unicode_text.h"

namespace kolmar::jet::change {

namespace {

// The database file, read where it lies: never copied whole into memory where the system can
// map it. `fail(reason)` raises the error when it cannot be read.
struct MappedFile {
    template <typename Fail>
    MappedFile(const std::string& file, const Fail& fail) {
        if (const std::string reason = image.open(file); !reason.empty()) fail(reason);
        bytes = image.bytes();
    }

    platform::FileImage image;
    std::span<const std::uint8_t> bytes;
};

// New files that runs killed while writing left beside the database (".nd.mdb.<process>.new"
// of a process that no longer runs, or of this one: a killed run of the same number, as runs in
// a container often have, since this process writes one new file at a time) are removed.
void removeLeftovers(const std::string& folder, const std::string& prefix) {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored)) {
        const std::string name = entry.path().filename().string();
        if (name.size() <= prefix.size() + 4 || name.compare(0, prefix.size(), prefix) != 0 ||
            name.compare(name.size() - 4, 4, ".new") != 0)
            continue;
        const std::string process = name.substr(prefix.size(), name.size() - prefix.size() - 4);
        if (process.empty() || !std::all_of(process.begin(), process.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        const long pid = std::strtol(process.c_str(), nullptr, 10);
        if (pid > 0 && (pid == platform::currentProcessId() || !platform::processRuns(pid)))
            std::filesystem::remove(entry.path(), ignored);
    }
}

// The time Jet stamps the objects it creates with: the local time, as Access shows it.
double localOleNow() {
    const std::time_t now = std::time(nullptr);
    return create::oleDate(now + platform::localTimeOffset(now));
}

// One replacement of a table in the file, in its steps: the changed file created beside the
// old one with its permissions, owner and attributes; written; checked; swapped in. Every
// failure raises tableWriteFailure and the new file is removed unless it has taken the old one's place.
class FileReplacement {
public:
    FileReplacement(const std::string& givenFile, const std::string& displayName, const format::TableDefinition& table,
                    const std::vector<std::vector<format::Cell>>& rows)
        : givenFile_(givenFile),
          nativeFile_(linkedFile(givenFile)),
          displayName_(displayName),
          tableName_(table.name),
          rows_(rows),
          mapped_(nativeFile_, [this](const std::string& reason) { fail(reason); }),
          changed_(change::replaceTable(mapped_.bytes, displayName, table, rows, localOleNow())),
          folder_(platform::folderOfPath(nativeFile_)) {}

    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    void createNewFile();
    void writeNewFile();
    void checkNewFile();
    // Returns what could not be done without failing (empty when nothing): the folder not put
    // on the disk after the rename.
    std::string swapIn(FileChangeLock& lock);

private:
    [[noreturn]] void fail(const std::string& reason) const {
        throw tableWriteFailure(tableName_, displayName_, reason);
    }
    void failOn(const std::string& reason) const {
        if (!reason.empty()) fail(reason);
    }
    // What the pages of the new file on the disk show wrong (empty when nothing): each is the
    // changed one or, outside the change, the old file's.
    std::string wrongPages() const;
    // Why the database is no longer the file the run read (empty when it still is): another
    // program wrote into it, or put another file of other contents in its place, or removed it.
    std::string changedMeanwhile() const;
    // What the catalog, the permissions and the table show wrong as `reader` reads them from
    // the old file and from the new one (`read(fromNew)`); a file that does not read fails.
    template <typename Read>
    std::string wrongObjects(const std::string& reader, const Read& read, const std::vector<std::string>& expected) const;

    const std::string givenFile_;
    const std::string nativeFile_;
    const std::string displayName_;
    const std::string tableName_;
    const std::vector<std::vector<format::Cell>>& rows_;
    MappedFile mapped_;
    const change::ChangedFile changed_;
    const std::string folder_;
    std::string temporary_;
    platform::SafeReplace newFile_;
};

void FileReplacement::createNewFile() {
    const std::string prefix = "." + nativeFile_.substr(nativeFile_.find_last_of(platform::kPathSeparators) + 1) + ".";
    removeLeftovers(folder_, prefix);
    temporary_ = folder_ + platform::kPathSeparators[0] + prefix + std::to_string(platform::currentProcessId()) + ".new";
    // The owner and the group are kept (the lock refused a file of another user, or of a group
    // the user is not a member of, unless run as administrator).
    failOn(newFile_.create(nativeFile_, {.target = platform::ReplaceOptions::Target::Unchecked,
                                         .metadata = platform::ReplaceOptions::Metadata::All,
                                         .original = &mapped_.image,
                                         .temporaryPath = temporary_,
                                         .oldFileOpen = true}));
}

// The old file's bytes, copied by the system, then the changed pages over them, on the disk.
void FileReplacement::writeNewFile() {
    failOn(newFile_.copyOf(mapped_.image));
    for (std::size_t i = 0; i < changed_.changedPages.size(); ++i)
        failOn(newFile_.writeAt(changed_.pages[i].data(), format::kPageSize,
                                std::uint64_t{changed_.changedPages[i]} * format::kPageSize));
    failOn(newFile_.flush());
}

std::string FileReplacement::wrongPages() const {
    const std::span<const std::uint8_t> before = mapped_.bytes;
    std::size_t next = 0;  // index into changedPages
    format::Bytes bytes;
    for (std::uint32_t page = 0; page < changed_.pageCount;) {
        const std::uint32_t count = std::min<std::uint32_t>(256, changed_.pageCount - page);
        if (!newFile_.readAt(bytes, std::size_t{count} * format::kPageSize, std::uint64_t{page} * format::kPageSize))
            return "the new file does not read back";
        for (std::uint32_t k = 0; k < count; ++k, ++page) {
            const std::uint8_t* want = nullptr;
            if (next < changed_.changedPages.size() && changed_.changedPages[next] == page) {
                want = changed_.pages[next++].data();
            } else if (std::size_t{page} * format::kPageSize < before.size()) {
                want = before.data() + std::size_t{page} * format::kPageSize;
            } else {
                return "page " + std::to_string(page) + " of the new file was never written";
            }
            if (std::memcmp(bytes.data() + std::size_t{k} * format::kPageSize, want, format::kPageSize) != 0)
                return "page " + std::to_string(page) + " of the new file does not read back as written";
        }
    }
    return {};
}

namespace {

bool sameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

// Whether a file's status shows the same contents as when it was read: its size and the time
// of the last change of its contents; with `statusToo`, also of its status (which the removal
// of one of its names changes too).
bool unchangedSince(const platform::FileStatus& now, const platform::FileStatus& then, bool statusToo) {
    return now.size == then.size && sameTime(now.modified, then.modified) &&
           (!statusToo || sameTime(now.statusChanged, then.statusChanged));
}

}  // namespace

std::string FileReplacement::changedMeanwhile() const {
    const std::string changed = "it changed during the run (";
    const std::string keep = "); its new contents are kept as they are: start the run again";
    const platform::FileStatus& then = mapped_.image.status();
    const std::optional<platform::FileStatus> named = platform::fileStatus(nativeFile_);
    if (!named) return "it was removed or renamed during the run; start the run again";
    if (named->identity == then.identity)
        return unchangedSince(*named, then, true) ? std::string() : changed + "another program wrote into it" + keep;
    // Another file in its place, which may hold the same contents (a copy put back): the file
    // read, unchanged, is compared with it.
    const std::optional<platform::FileStatus> read = mapped_.image.statusNow();
    if (read && unchangedSince(*read, then, false) && named->size == then.size &&
        platform::fileHolds(nativeFile_, mapped_.bytes))
        return {};
    return changed + "another program put another file in its place" + keep;
}

// Why a file the check reads does not read: the reader's damage without its advice (the
// advice fits nd.mdb, not a file of the check's own), any other error as it is.
std::string whyNotRead(const Error& error) {
    if (const auto* damage = dynamic_cast<const format::DamagedFile*>(&error)) return damage->detail();
    return error.what();
}

template <typename Read>
std::string FileReplacement::wrongObjects(const std::string& reader, const Read& read,
                                          const std::vector<std::string>& expected) const {
    ChangedObjects objects[2];
    for (const bool fromNew : {false, true}) {
        const std::string which = fromNew ? "the new file" : "the old file";
        try {
            objects[fromNew] = read(fromNew);
        } catch (const Error& error) {
            return which + " does not read (" + whyNotRead(error) + ")";
        } catch (const std::string& reason) {
            return reason + " in " + which;
        }
    }
    return wrongInChange(objects[0], objects[1], tableName_, expected, reader);
}

// The check, its three parts side by side: the pages on the disk; the catalog, the permissions
// and the table read back with the engine's reader and with libmdb as those of the old file
// with the table's rows changed alone.
void FileReplacement::checkNewFile() {
    std::vector<std::string> expected;
    for (const std::vector<format::Cell>& row : rows_)
        expected.push_back(platform::utf8FromUtf16(std::get<std::u16string>(row.at(0))));
    std::sort(expected.begin(), expected.end());
    const auto byEngine = [&] {
        return wrongObjects("the engine's reader", [&](bool fromNew) {
            file::JetFile file =
                fromNew ? file::JetFile(temporary_, displayName_) : file::JetFile(mapped_.bytes, displayName_);
            return objectsByEngine(file, tableName_, fromNew);
        }, expected);
    };
    // libmdb, the second reader, has no Windows build: there the engine's reader checks alone.
    const auto byLibmdb = [&]() -> std::string {
#ifdef _WIN32
        return {};
#else
        return wrongObjects("libmdb", [&](bool fromNew) {
            return objectsByLibmdb(fromNew ? temporary_ : nativeFile_, tableName_, fromNew);
        }, expected);
#endif
    };
    // No page of the new file belongs to two objects (its pages read from the mapped file, as
    // libmdb's opening of a file is for one thread at a time).
    const auto singlyOwned = [&]() -> std::string {
        try {
            const MappedFile written(temporary_, [](const std::string& reason) { throw Error(reason); });
            format::PageReader pages(written.bytes, displayName_);
            const std::string shared = change::sharedPagesOf(pages);
            return shared.empty() ? shared : "in the new file, " + shared;
        } catch (const Error& error) {
            return "the new file does not read (" + whyNotRead(error) + ")";
        }
    };
    // Every other table of the old file read whole, as the run may read it: a file the run
    // would find damaged later is not changed.
    const auto everyTableReads = [&] {
        file::JetFile file(mapped_.bytes, displayName_);
        for (const format::FileTable& table : file.tables())
            if (!platform::equalsIgnoringCase(table.name, tableName_)) file.readRows(table, [](std::vector<Value>&) {});
    };
    std::future<void> tables = platform::startBeside(everyTableReads);
    std::future<std::string> engine = platform::startBeside(byEngine);
    std::future<std::string> libmdb = platform::startBeside(byLibmdb);
    std::future<std::string> owned = platform::startBeside(singlyOwned);
    // A file that another program changed meanwhile is not the one the change was made from:
    // that, not the damage or difference it shows, is what the run says.
    try {
        tables.get();
    } catch (const Error& error) {
        if (const std::string changed = changedMeanwhile(); !changed.empty()) fail(changed);
        // A table the run may not read at all: kept unchanged, the file may still convert.
        if (const auto* damage = dynamic_cast<const format::DamagedFile*>(&error))
            throw format::damagedFile(damage->displayName(), damage->detail());
        throw;
    }
    for (const std::string& problem : {wrongPages(), engine.get(), libmdb.get(), owned.get()}) {
        if (problem.empty()) continue;
        if (const std::string changed = changedMeanwhile(); !changed.empty()) fail(changed);
        fail(problem);
    }
}

std::string FileReplacement::swapIn(FileChangeLock& lock) {
    // A program that opened the file meanwhile keeps it: the changed file does not replace it.
    if (const std::string reason = openElsewhere(givenFile_); !reason.empty()) fail(reason);
    // Nor does it replace another file put in its place, or one written into since it was read.
    if (const std::string changed = changedMeanwhile(); !changed.empty()) fail(changed);
    // The advisory lock, taken on the new file before it takes the old one's place, so that
    // another run finds it locked from the moment it is there.
    platform::FileLock newLock;
    failOn(newFile_.lockAndClose(newLock));
    // Where an open file cannot be replaced, the lock of the old file and the handle it was read
    // with go first (the connection holds it in memory); another run that takes the old file's
    // lock meanwhile finds it replaced.
    if constexpr (!platform::kOpenFilesCanBeReplaced) {
        lock.release();
        mapped_.image.close();
    }
    failOn(newFile_.replace());
    lock.moveTo(std::move(newLock));
    // The changed file is in place, and on the disk; the folder that names it is put there too.
    // When it cannot be, the change stands, but a power cut before the system writes the folder
    // out may bring back the old file.
    if (const std::string& reason = newFile_.folderFlushFailure(); !reason.empty())
        return "Table " + tableName_ + " was written into the database '" + displayName_ +
               "', but its folder could not be put on the disk (" + reason +
               "): a power cut before the system writes it out may bring back the file as it was; run sync to write "
               "it out now.";
    return {};
}

}  // namespace

Error tableWriteFailure(const std::string& table, const std::string& displayName, const std::string& reason) {
    return format::changeRefusal(displayName, "table " + table + " could not be written into it: " + reason);
}

void checkTableFits(const std::string& nativeFile, const std::string& displayName, const format::TableDefinition& table) {
    const MappedFile mapped(linkedFile(nativeFile),
                            [&](const std::string& reason) { throw format::changeRefusal(displayName, reason); });
    const change::ChangedFile trial = change::replaceTable(mapped.bytes, displayName, table, {}, 0);
    // The table is filled later: a run puts into a table it creates no more rows than the
    // file's largest table has (keys: one per airway segment). The pages of the old table that
    // the trial left free are taken first.
    std::vector<std::uint32_t> stillFree;
    std::set_difference(trial.freedPages.begin(), trial.freedPages.end(), trial.changedPages.begin(),
                        trial.changedPages.end(), std::back_inserter(stillFree));
    const std::uint64_t rowPages = change::mostPagesOfRows(table, trial.largestTableRows);
    const std::uint64_t pages = trial.pageCount + (rowPages > stillFree.size() ? rowPages - stillFree.size() : 0);
    if (const std::string why = change::pastSizeLimit(mapped.bytes.size(), pages, "table " + table.name);
        !why.empty())
        throw format::changeRefusal(displayName, why);
}

namespace {

std::function<void(ReplacementStep)>& stepHook() {
    static std::function<void(ReplacementStep)> hook;
    return hook;
}

void stepDone(ReplacementStep step) {
    if (const auto& hook = stepHook()) hook(step);
}

}  // namespace

void setReplacementStepHook(std::function<void(ReplacementStep)> hook) { stepHook() = std::move(hook); }

std::string replaceTableInFile(const std::string& givenFile, const std::string& displayName, const format::TableDefinition& table,
                               const std::vector<std::vector<format::Cell>>& rows, FileChangeLock& lock) {
    FileReplacement replacement(givenFile, displayName, table, rows);
    stepDone(ReplacementStep::Read);
    replacement.createNewFile();
    replacement.writeNewFile();
    stepDone(ReplacementStep::Written);
    replacement.checkNewFile();
    stepDone(ReplacementStep::Checked);
    return replacement.swapIn(lock);
}

}  // namespace kolmar::jet::change
