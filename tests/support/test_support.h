// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Helpers shared by the test suites.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/error.h"

namespace kolmar::test {

// A file or folder of tests/fixtures/ (see the README there), e.g. fixture("region/nd.mdb").
// Throws, naming the path and the reason, when it is missing or cannot be read, so that the
// test using it fails with that message.
std::filesystem::path fixture(const std::string& relative);
// A file or folder of the project's source tree, checked as fixture() checks.
std::filesystem::path sourceFile(const std::string& relative);

// A fresh folder removed with everything in it when the object goes.
class TempDir {
public:
    // In the system's temporary folder, or (`inMemory`) in its memory file system /dev/shm
    // where it has one that may be written, for tests whose programs flush every file they write
    // to the disk, which the test need not wait for.
    explicit TempDir(bool inMemory = false);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
    // The path as a folder string ending with the separator.
    std::string folderString() const { return path_.string() + "/"; }

private:
    std::filesystem::path path_;
};

std::string readFile(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, const std::string& bytes);
// The lines of a file split at CR LF (the final CR LF gives no empty line).
std::vector<std::string> readCrlfLines(const std::filesystem::path& path);

// How another program may save a text file: with CR alone ending its lines, in UTF-8 with a
// byte-order mark, in UTF-16 of either byte order with or without its mark.
enum class SavedForm { CrAlone, Utf8WithMark, Utf16Little, Utf16LittleWithMark, Utf16Big, Utf16BigWithMark };
// A text of characters below 256 (Latin-1) in that form; CR LF line ends stay as they are,
// except with CR alone.
std::string savedAs(const std::string& latin1, SavedForm form);
// The forms by name, for tables of cases.
struct NamedForm {
    const char* name;
    SavedForm form;
};
extern const NamedForm kSavedForms[6];

// The text of the kolmar::Error that `action` raises, or "(no error)" when it raises none, so
// that an error test checks the message and not only that something was thrown.
template <class Action>
std::string errorOf(Action&& action) {
    try {
        action();
    } catch (const kolmar::Error& error) {
        return error.what();
    }
    return "(no error)";
}

// The folder in which a run with data folder `dataDir` keeps the originals of `folder`, the
// folder the three files go into (with its separator), as data/original_navaid_file.h names it
// (support/originals_folder.cpp; not in the Windows build, which has no data library).
std::filesystem::path originalsFolder(const std::filesystem::path& dataDir, const std::string& folder);

// True when the tests run as root, for whom read-only files stay writable; such tests run
// the code under test as the unprivileged user "nobody" (runuser).
bool runningAsRoot();
// Makes "nobody" the owner of a file when the tests run as root (a file that nobody's runs
// change as its owner).
void giveToNobody(const std::filesystem::path& path);
// Runs a shell command line as "nobody"; returns its exit status.
int runAsNobody(const std::string& commandLine);

// While it lives, the process's effective user and group are "nobody" (65534), so that file
// permissions are checked as for an ordinary user. Only has effect when running as root.
class AsNobody {
public:
    AsNobody();
    ~AsNobody();
    AsNobody(const AsNobody&) = delete;
    AsNobody& operator=(const AsNobody&) = delete;

private:
    bool switched_ = false;
};

// While it lives, the environment variable `name` holds `value` (is unset for null); the old
// value comes back afterwards.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value);
    ~ScopedVariable();
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

}  // namespace kolmar::test
