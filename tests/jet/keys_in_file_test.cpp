// SPDX-License-Identifier: GPL-3.0-or-later
// Table keys written into the database file: created by the run's command, filled, written
// into a copy of the region fixture and read back by libmdb and the engine; refused at its
// creation while another program or another run holds the file; left out of the file when
// the file is to be kept unchanged.

#include <gtest/gtest.h>

#include <acl/libacl.h>
#include <sys/acl.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>

#include "jet/store/database.h"
#include "jet/change/database_file_change.h"
#include "jet/file/jet_file.h"
#include "jet/create/jet_writer.h"
#include "platform/error.h"
#include "support/held_lock.h"
#include "support/case_names.h"
#include "support/jet_support.h"
#include "support/libmdb_reader.h"
#include "support/mdb_reader.h"
#include "support/test_support.h"

namespace kolmar::jet::test {
namespace {

namespace fs = std::filesystem;
using kolmar::test::readFile;
using kolmar::test::TempDir;
using test::rowsByMdbReader;

// The run's commands (data/navigation_database.cpp).
const std::string kDropKeys = "drop table keys\r\n";
const std::string kCreateKeys = "CREATE TABLE keys\r\n\t(\r\n\tklic char(10) PRIMARY KEY\r\n\t)  \r\n";

std::vector<std::string> libmdbKeys(const fs::path& file) {
    std::vector<std::string> keys;
    for (const auto& row : test::readWithLibmdb(file, "keys").rows) keys.push_back(std::get<std::string>(row.at(0)));
    std::sort(keys.begin(), keys.end());
    return keys;
}

// Creates keys, appends the values and writes it into the file.
void runWith(const std::string& file, const std::vector<std::string>& values) {
    Database database;
    openFile(database, file);
    try {
        database.execute(kDropKeys);
    } catch (const Error&) {
    }
    database.execute(kCreateKeys);
    for (const std::string& value : values) database.appendValue("keys", "klic", value);
    database.writeCreatedTables();
}

// Why the creation of keys in the file is refused (empty when it is not), after the drop of
// keys as the run makes it (its failure ignored).
std::string creationRefusal(const std::string& file) {
    Database database;
    openFile(database, file);
    try {
        database.execute(kDropKeys);
    } catch (const Error&) {
    }
    try {
        database.execute(kCreateKeys);
        return std::string();
    } catch (const Error& error) {
        return std::string(error.what());
    }
}

// A run on a copy of the region fixture at `file`, keys created and one key appended, its
// writing still to come.
void startRunOnRegionCopy(Database& database, const std::string& file) {
    fs::copy_file(regionDatabase(), file);
    openFile(database, file);
    database.execute(kCreateKeys);
    database.appendValue("keys", "klic", "PRG  BAL");
}

TEST(KeysInFile, TheKeysAppendedAreInTheFileAndASecondRunDoesNotMakeItGrow) {
    TempDir dir;
    const std::string file = (dir / "nd.mdb").string();
    fs::copy_file(regionDatabase(), file);
    runWith(file, {"PRG  BAL", "AB1  CD2", "OKL  VLM"});
    EXPECT_EQ(libmdbKeys(file), (std::vector<std::string>{"AB1  CD2  ", "OKL  VLM  ", "PRG  BAL  "}));
    const auto size = fs::file_size(file);
    for (const char* table : {"Waypoints", "Airways", "AirwayLegs", "Navaids"})
        EXPECT_EQ(test::readWithLibmdb(file, table).rows, test::readWithLibmdb(regionDatabase(), table).rows)
            << table;

    runWith(file, {"XYZ  UVW"});
    EXPECT_EQ(libmdbKeys(file), (std::vector<std::string>{"XYZ  UVW  "}));
    EXPECT_EQ(fs::file_size(file), size);
    Database database;
    openFile(database, file);
    EXPECT_EQ(database.selectTable("keys", "klic")->rows(), (std::vector<std::vector<Value>>{{std::string("XYZ  UVW  ")}}));
    // Nothing is left beside the file.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

// A second reader that shares nothing with libmdb or the project: the npm package mdb-reader.
TEST(KeysInFile, AnIndependentReaderReadsTheKeysAndEveryTable) {
    KOLMAR_SKIP_WITHOUT_MDB_READER();
    TempDir dir;
    const std::string file = (dir / "nd.mdb").string();
    fs::copy_file(regionDatabase(), file);
    for (const std::vector<std::string>& keys : {std::vector<std::string>{"PRG  BAL", "AB1  CD2"},
                                                 std::vector<std::string>{"XYZ  UVW"}}) {
        runWith(file, keys);
        std::vector<std::string> rows = rowsByMdbReader(file, "keys");
        std::sort(rows.begin(), rows.end());
        std::vector<std::string> expected;
        for (const std::string& key : keys) expected.push_back("[\"" + key + std::string(10 - key.size(), ' ') + "\"]");
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(rows, expected);
    }
    for (const char* table : {"config", "Waypoints", "Airways", "AirwayLegs", "Navaids", "Airports", "Runways", "ILSes"})
        EXPECT_EQ(rowsByMdbReader(file, table), rowsByMdbReader(regionDatabase(), table)) << table;
}

TEST(KeysInFile, AFileKeptUnchangedStaysAsItWas) {
    TempDir dir;
    const std::string file = (dir / "nd.mdb").string();
    fs::copy_file(regionDatabase(), file);
    Database database;
    database.setKeepFileUnchanged(true);
    openFile(database, file);
    database.execute(kCreateKeys);
    database.appendValue("keys", "klic", "PRG  BAL");
    EXPECT_TRUE(database.keepsCreatedTables());
    database.writeCreatedTables();
    EXPECT_TRUE(database.containsValue("keys", "klic", "PRG  BAL"));
    EXPECT_EQ(readFile(file), readFile(regionDatabase()));
}

// Table keys is stamped (DateCreate and DateUpdate of its catalog row) with the local time, as
// Jet stamps what it creates: here in a zone three hours east of UTC.
TEST(KeysInFile, TheTableIsStampedWithTheLocalTime) {
    TempDir dir;
    const std::string file = (dir / "nd.mdb").string();
    fs::copy_file(regionDatabase(), file);
    struct Zone {
        std::optional<std::string> saved;
        explicit Zone(const char* zone) {
            if (const char* old = std::getenv("TZ")) saved = old;
            ::setenv("TZ", zone, 1);
            ::tzset();
        }
        ~Zone() {
            if (saved) ::setenv("TZ", saved->c_str(), 1);
            else ::unsetenv("TZ");
            ::tzset();
        }
    };
    std::time_t from = 0, to = 0;
    {
        const Zone east("UTC-3");
        from = std::time(nullptr);
        runWith(file, {"PRG  BAL"});
        to = std::time(nullptr);
    }
    file::JetFile read(file, file);
    const format::FileTable& catalog = read.catalog();
    const auto columnOf = [&](const std::string& name) {
        for (std::size_t i = 0; i < catalog.columns.size(); ++i)
            if (catalog.columns[i].name == name) return i;
        throw std::runtime_error("the catalog has no column " + name);
    };
    const std::size_t name = columnOf("Name"), created = columnOf("DateCreate"), updated = columnOf("DateUpdate");
    std::vector<double> stamps;
    read.readRows(catalog, [&](std::vector<Value>& row) {
        if (row.at(name) == Value(std::string("keys")))
            for (std::size_t column : {created, updated}) stamps.push_back(std::get<double>(row.at(column)));
    });
    ASSERT_EQ(stamps.size(), 2u);
    for (double stamp : stamps) {
        EXPECT_GE(stamp, create::oleDate(from + 3 * 3600));
        EXPECT_LE(stamp, create::oleDate(to + 3 * 3600));
    }
}

// nd.mdb as a symbolic link (to a file in another folder): the file it names is changed, and
// the link stays.
TEST(KeysInFile, ALinkedFileIsChangedWhereItLiesAndTheLinkStays) {
    TempDir dir;
    fs::create_directory(dir / "real");
    fs::create_directory(dir / "nd");
    const fs::path target = dir / "real" / "nd.mdb";
    fs::copy_file(regionDatabase(), target);
    const fs::path link = dir / "nd" / "nd.mdb";
    fs::create_symlink("../real/nd.mdb", link);
    runWith(link.string(), {"PRG  BAL"});
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(libmdbKeys(target), (std::vector<std::string>{"PRG  BAL  "}));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "real"), fs::directory_iterator()), 1);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "nd"), fs::directory_iterator()), 1);
}

// The access control list of nd.mdb (here one more user who may change it) and its other
// extended attributes are those of the changed file too: the group, which may only read it,
// does not gain the right to change it from the list's mask.
TEST(KeysInFile, TheChangedFileKeepsTheAccessControlListAndExtendedAttributes) {
    TempDir dir;
    const std::string file = (dir / "nd.mdb").string();
    fs::copy_file(regionDatabase(), file);
    const std::string listed = "user::rw-\nuser:nobody:rw-\ngroup::r--\nmask::rw-\nother::r--\n";
    acl_t access = acl_from_text(listed.c_str());
    ASSERT_NE(access, nullptr);
    const int set = acl_set_file(file.c_str(), ACL_TYPE_ACCESS, access);
    const int reason = errno;
    acl_free(access);
    if (set != 0 && reason == ENOTSUP) GTEST_SKIP() << "no access control lists here";
    ASSERT_EQ(set, 0) << std::strerror(reason);
    if (::setxattr(file.c_str(), "user.origin", "add-on", 6, 0) != 0) GTEST_SKIP() << "no extended attributes here";
    runWith(file, {"PRG  BAL"});
    EXPECT_EQ(libmdbKeys(file), (std::vector<std::string>{"PRG  BAL  "}));
    acl_t kept = acl_get_file(file.c_str(), ACL_TYPE_ACCESS);
    ASSERT_NE(kept, nullptr);
    char* text = acl_to_any_text(kept, nullptr, '\n', 0);
    EXPECT_EQ(std::string(text) + "\n", listed);
    acl_free(text);
    acl_free(kept);
    char value[16] = {};
    EXPECT_EQ(::getxattr(file.c_str(), "user.origin", value, sizeof value), 6);
    EXPECT_STREQ(value, "add-on");
}

// A catalog whose index is full where "keys" sorts (a thousand tables named around it fill
// that index page): the run splits the page and keys is in the file.
TEST(KeysInFile, ACatalogIndexFullWhereTheNewNameSortsTakesIt) {
    TempDir dir;
    const std::string file = (dir / "nd.mdb").string();
    create::DatabaseWriter crowded;
    for (const char* stem : {"kex", "kez"})
        for (int i = 1000; i < 1500; ++i)
            crowded.addTable({stem + std::to_string(i), {{"a", ColumnType::Long}}, {}, ""});
    crowded.write(file);
    runWith(file, {"PRG  BAL"});
    EXPECT_EQ(libmdbKeys(file), (std::vector<std::string>{"PRG  BAL  "}));
    if (test::mdbReaderRuns()) {
        EXPECT_EQ(rowsByMdbReader(file, "keys"), (std::vector<std::string>{"[\"PRG  BAL  \"]"}));
    }
    EXPECT_EQ(test::libmdbTables(file).size(), 1001u);
}

// A file whose catalog holds a query named "Keys" (here a table's catalog row given the type of
// a query): a table keys beside it would be a second object of that name, which Jet does not
// allow; the creation is refused, naming the file.
TEST(KeysInFile, AQueryOfTheSameNameRefusesTheCreation) {
    TempDir dir;
    const std::string file = (dir / "nd.mdb").string();
    create::DatabaseWriter writer;
    writer.addTable({"config", {{"key", ColumnType::Text, 50}}, {{std::string("CycleName")}}, ""});
    writer.addTable({"Keys", {{"a", ColumnType::Long}}, {}, ""});
    writer.write(file);
    std::string bytes = readFile(file);
    for (const auto& row : test::readWithLibmdb(file, "MSysObjects").rows) {
        if (row.at(2) != Value(std::string("Keys"))) continue;
        // Id, ParentId and Type lead the row's fixed part; 5 is a query.
        std::string fixed(10, '\0');
        for (int i = 0; i < 4; ++i) fixed[i] = static_cast<char>(std::get<std::int64_t>(row.at(0)) >> (8 * i));
        for (int i = 0; i < 4; ++i) fixed[4 + i] = static_cast<char>(std::get<std::int64_t>(row.at(1)) >> (8 * i));
        fixed[8] = 1;
        const std::size_t at = bytes.find(fixed);
        ASSERT_NE(at, std::string::npos);
        bytes[at + 8] = 5;
    }
    kolmar::test::writeFile(file, bytes);
    EXPECT_EQ(creationRefusal(file), "Cannot change the database '" + file +
                                         "': its catalog holds an object named Keys that is not a table (a query, a "
                                         "linked table or a system table), which a table keys would clash with.");
    EXPECT_EQ(readFile(file), bytes);
}

// A file Microsoft Access wrote whose table keys is in relationships with referential
// integrity: the creation of keys is refused, naming them, and nothing is written.
TEST(KeysInFile, AKeysInARelationshipRefusesTheCreation) {
    TempDir dir;
    const std::string file = (dir / "nd.mdb").string();
    fs::copy_file(kolmar::test::fixture("access-relationship/indexTestV2000+keysA.mdb"), file);
    const std::string before = readFile(file);
    EXPECT_EQ(creationRefusal(file), "Cannot change the database '" + file +
                                         "': its table keys is in the relationships Table2Table1 (keys refers to "
                                         "Table2) and Table3Table1 (keys refers to Table3), and a table in a "
                                         "relationship is not replaced; remove the relationships in Access (Database "
                                         "Tools, Relationships), or keep the file unchanged with kolmar-cli "
                                         "--keep-database.");
    EXPECT_EQ(readFile(file), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

// A file whose change would not take the place of every name it has, or that its attributes
// (chattr) or its folder's keep from being replaced: refused at the creation of keys, before
// anything is written.
struct Unreplaceable {
    const char* name;
    const char* marked;  // "file" or "folder" given `attribute`; nullptr: the file has a second name
    int attribute;
    const char* reason;
};

void PrintTo(const Unreplaceable& test, std::ostream* os) { *os << test.name; }

// While it lives, a file or folder has the attribute (FS_IMMUTABLE_FL, FS_APPEND_FL).
class Attribute {
public:
    Attribute(const fs::path& path, int attribute) : path_(path) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        int flags = 0;
        if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags |= attribute;
            set_ = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
            flags &= ~attribute;
            flags_ = flags;
        }
        if (fd >= 0) ::close(fd);
    }
    ~Attribute() {
        const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
        if (set_ && fd >= 0) (void)::ioctl(fd, FS_IOC_SETFLAGS, &flags_);
        if (fd >= 0) ::close(fd);
    }
    bool set() const { return set_; }

private:
    fs::path path_;
    bool set_ = false;
    int flags_ = 0;
};

class UnreplaceableFile : public ::testing::TestWithParam<Unreplaceable> {};

TEST_P(UnreplaceableFile, IsRefusedAtTheCreationOfKeysNamingTheReason) {
    const Unreplaceable& test = GetParam();
    TempDir dir;
    const fs::path folder = dir / "nd";
    fs::create_directory(folder);
    const std::string file = (folder / "nd.mdb").string();
    fs::copy_file(regionDatabase(), file);
    if (!test.marked) fs::create_hard_link(file, dir / "copy.mdb");
    const Attribute attribute(std::string(test.marked ? test.marked : "") == "file" ? fs::path(file) : folder,
                              test.marked ? test.attribute : 0);
    if (test.marked && !attribute.set()) GTEST_SKIP() << "the file system or the user cannot mark files (chattr)";
    EXPECT_EQ(creationRefusal(file), "Cannot change the database '" + file + "': " + test.reason);
    EXPECT_EQ(readFile(file), readFile(regionDatabase()));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnreplaceableFile,
    ::testing::Values(
        Unreplaceable{"HardLinked", nullptr, 0,
                      "it has 2 names (hard links), and a changed file would take the place of this one only, the "
                      "others keeping the old contents; copy it to a file of its own, or keep the file unchanged with "
                      "kolmar-cli --keep-database."},
        Unreplaceable{"ImmutableFile", "file", FS_IMMUTABLE_FL,
                      "it is marked immutable (chattr +i), so that a changed file cannot take its place; remove the "
                      "mark (chattr -i), or keep the file unchanged with kolmar-cli --keep-database."},
        Unreplaceable{"AppendOnlyFile", "file", FS_APPEND_FL,
                      "it is marked append-only (chattr +a), so that a changed file cannot take its place; remove the "
                      "mark (chattr -a), or keep the file unchanged with kolmar-cli --keep-database."},
        Unreplaceable{"ImmutableFolder", "folder", FS_IMMUTABLE_FL,
                      "its folder is marked immutable (chattr +i), so that no file in it can be replaced; remove the "
                      "mark (chattr -i), or keep the file unchanged with kolmar-cli --keep-database."},
        Unreplaceable{"AppendOnlyFolder", "folder", FS_APPEND_FL,
                      "its folder is marked append-only (chattr +a), so that no file in it can be replaced; remove "
                      "the mark (chattr -a), or keep the file unchanged with kolmar-cli --keep-database."}),
    kolmar::test::ByCaseName());

// A folder that the run may write in but not read (no read permission: it cannot be opened to
// be put on the disk): the changed file is in place, and the run says that a power cut may
// still bring back the old one.
TEST(KeysInFile, AFolderThatCannotBePutOnTheDiskLeavesTheChangedFileAndAWarning) {
    TempDir dir;
    const fs::path folder = dir / "nd";
    fs::create_directory(folder);
    const std::string file = (folder / "nd.mdb").string();
    fs::copy_file(regionDatabase(), file);
    kolmar::test::giveToNobody(file);
    kolmar::test::giveToNobody(folder);
    fs::permissions(folder, fs::perms::owner_write | fs::perms::owner_exec);
    std::vector<std::string> warnings;
    {
        kolmar::test::AsNobody nobody;
        Database database;
        openFile(database, file);
        database.execute(kCreateKeys);
        database.appendValue("keys", "klic", "PRG  BAL");
        database.writeCreatedTables();
        warnings = database.writingWarnings();
    }
    fs::permissions(folder, fs::perms::owner_all);
    EXPECT_EQ(warnings, std::vector<std::string>{"Table keys was written into the database '" + file +
                                                 "', but its folder could not be put on the disk (Permission denied): "
                                                 "a power cut before the system writes it out may bring back the file "
                                                 "as it was; run sync to write it out now."});
    EXPECT_EQ(libmdbKeys(file), std::vector<std::string>{"PRG  BAL  "});
}

TEST(KeysInFile, AHeldLockOnTheFileOrItsLockFileOrASecondRunRefusesTheCreationAndAStaleLockFileDoesNot) {
    TempDir dir;
    const std::string file = (dir / "nd.mdb").string();
    const std::string lockFile = (dir / "nd.ldb").string();
    fs::copy_file(regionDatabase(), file);
    {
        kolmar::test::HeldLock jet(lockFile);
        EXPECT_EQ(creationRefusal(file), "Cannot change the database '" + file + "': it is open in another program (its lock file nd.ldb is held).");
    }
    {
        // A program that locks a byte range of the database file itself.
        kolmar::test::HeldLock program(file);
        EXPECT_EQ(creationRefusal(file), "Cannot change the database '" + file + "': it is open in another program (it holds a lock on the file).");
    }
    {
        kolmar::test::HeldLock otherRun(file, kolmar::test::HeldLock::Kind::WholeFile);
        EXPECT_EQ(creationRefusal(file), "Cannot change the database '" + file + "': another run of this program is changing it.");
    }
    ASSERT_TRUE(fs::exists(lockFile));  // left behind by a program that ended
    EXPECT_EQ(creationRefusal(file), "");
    EXPECT_EQ(readFile(file), readFile(regionDatabase()));
}

// nd.mdb as a symbolic link: a program that opened the file the link names holds the lock file
// beside that file, and the creation is refused as when it lies beside the link.
TEST(KeysInFile, AHeldLockFileBesideTheFileALinkNamesRefusesTheCreation) {
    TempDir dir;
    fs::create_directory(dir / "real");
    fs::create_directory(dir / "nd");
    fs::copy_file(regionDatabase(), dir / "real" / "nd.mdb");
    const std::string link = (dir / "nd" / "nd.mdb").string();
    fs::create_symlink("../real/nd.mdb", link);
    {
        kolmar::test::HeldLock jet((dir / "real" / "nd.ldb").string());
        EXPECT_EQ(creationRefusal(link), "Cannot change the database '" + link + "': it is open in another program (its lock file nd.ldb is held).");
    }
    {
        kolmar::test::HeldLock jet((dir / "nd" / "nd.ldb").string());
        EXPECT_EQ(creationRefusal(link), "Cannot change the database '" + link + "': it is open in another program (its lock file nd.ldb is held).");
    }
    EXPECT_EQ(creationRefusal(link), "");
    EXPECT_EQ(readFile(dir / "real" / "nd.mdb"), readFile(regionDatabase()));
}

// The run's advisory lock moves with the file: once the writing beside the passes has put the
// changed file in place, a second run is still refused until the first one has written its
// tables for the last time.
TEST(KeysInFile, ASecondRunIsRefusedAfterTheFirstHasChangedTheFile) {
    TempDir dir;
    const std::string file = (dir / "nd.mdb").string();
    Database first;
    startRunOnRegionCopy(first, file);
    const std::string before = readFile(file);
    first.startWritingCreatedTables();
    for (int wait = 0; wait < 100000 && readFile(file) == before; ++wait) ::usleep(100);
    ASSERT_NE(readFile(file), before) << "the writing beside did not change the file";
    EXPECT_EQ(creationRefusal(file), "Cannot change the database '" + file + "': another run of this program is changing it.");
    first.writeCreatedTables();
    EXPECT_EQ(creationRefusal(file), "");
}

// Another program that opens the file while the run goes on (after the creation of keys): the
// changed file does not replace the one it has open; the writing fails, naming the reason.
TEST(KeysInFile, AFileOpenedElsewhereDuringTheRunIsNotReplaced) {
    TempDir dir;
    const std::string file = (dir / "nd.mdb").string();
    Database database;
    startRunOnRegionCopy(database, file);
    kolmar::test::HeldLock jet((dir / "nd.ldb").string());
    try {
        database.writeCreatedTables();
        ADD_FAILURE() << "the file was replaced";
    } catch (const Error& error) {
        EXPECT_EQ(std::string(error.what()), "Cannot change the database '" + file +
                                                 "': table keys could not be written into it: it is open in another program (its lock file nd.ldb is held).");
    }
    EXPECT_TRUE(readFile(file) == readFile(regionDatabase())) << "the file changed";
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);  // nd.mdb, nd.ldb
}

// While it lives, a small file system (tmpfs, mounted with `options`) at `folder`, which it
// creates; `error` says why it could not be mounted.
struct SmallDisk {
    SmallDisk(const fs::path& folder, const std::string& options) : path(folder) {
        fs::create_directory(path);
        if (::mount("tmpfs", path.c_str(), "tmpfs", 0, options.c_str()) != 0) error = std::strerror(errno);
    }
    ~SmallDisk() {
        if (error.empty()) ::umount(path.c_str());
    }
    fs::path path;
    std::string error;
};

// A file near Jet 4's limit of 2 GiB (the region fixture made sparse up to a few pages short of
// it): the creation of keys is refused when keys could take the file past the limit (with as
// many rows as the largest table, Waypoints, has), and nothing is written; further from the
// limit it is created and written.
TEST(KeysInFile, AFileThatKeysCouldTakePastTwoGibibytesRefusesTheCreation) {
    TempDir dir;
    const fs::path file = dir / "nd.mdb";
    fs::copy_file(regionDatabase(), file);
    constexpr std::uintmax_t kLimit = std::uintmax_t{1} << 31;
    fs::resize_file(file, kLimit - 40 * 4096);
    EXPECT_EQ(creationRefusal(file.string()),
              "Cannot change the database '" + file.string() + "': with table keys it could grow from " +
                  std::to_string(kLimit - 40 * 4096) + " to 2147590144 bytes, past the 2 GiB (2147483648 bytes) that a "
                  "Jet 4 file may hold, after which no program could add to it; compact it in Access (Compact and "
                  "Repair Database), or keep the file unchanged with kolmar-cli --keep-database.");
    EXPECT_EQ(fs::file_size(file), kLimit - 40 * 4096);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);

    fs::resize_file(file, kLimit - 1000 * 4096);
    EXPECT_EQ(creationRefusal(file.string()), "");
}

// Another program that changes nd.mdb while the run changes it (an updater of the add-on that
// renames its own file into place, say), at a step of the change: the file it leaves is never
// lost; the run refuses, saying that nd.mdb changed during the run, unless the file in place
// still holds what the run read.
struct ChangedDuringTheRun {
    const char* name;
    change::ReplacementStep after;  // the step after which the other program acts
    void (*act)(const fs::path& file);
    const char* reason;  // nullptr: keys is written
};

void PrintTo(const ChangedDuringTheRun& test, std::ostream* os) { *os << test.name; }

// The region fixture with one byte of its last page changed: another program's nd.mdb.
std::string otherProgramsFile() {
    std::string bytes = readFile(regionDatabase());
    bytes[bytes.size() - 100] ^= 0x55;
    return bytes;
}

// While it lives, the steps of a change call `hook`.
struct StepHook {
    explicit StepHook(std::function<void(change::ReplacementStep)> hook) { change::setReplacementStepHook(std::move(hook)); }
    ~StepHook() { change::setReplacementStepHook({}); }
};

class FileChangedDuringTheRun : public ::testing::TestWithParam<ChangedDuringTheRun> {};

TEST_P(FileChangedDuringTheRun, IsKeptAndTheRunSaysSo) {
    const ChangedDuringTheRun& test = GetParam();
    TempDir dir;
    const fs::path file = dir / "nd.mdb";
    fs::copy_file(regionDatabase(), file);
    std::string left;  // nd.mdb as the other program left it
    const StepHook hook([&](change::ReplacementStep step) {
        if (step != test.after) return;
        // Past the resolution of the file's time stamps, which may be as coarse as the
        // system's clock tick.
        ::usleep(20000);
        test.act(file);
        left = fs::exists(file) ? readFile(file) : std::string();
    });
    try {
        runWith(file.string(), {"PRG  BAL"});
        EXPECT_EQ(test.reason, nullptr) << "keys was written";
        EXPECT_EQ(libmdbKeys(file), (std::vector<std::string>{"PRG  BAL  "}));
    } catch (const Error& error) {
        ASSERT_NE(test.reason, nullptr) << error.what();
        EXPECT_EQ(std::string(error.what()), "Cannot change the database '" + file.string() +
                                                 "': table keys could not be written into it: " + test.reason);
        EXPECT_TRUE(!fs::exists(file) || readFile(file) == left) << "the other program's file was lost";
    }
    // Nothing is left beside it.
    for (const auto& entry : fs::directory_iterator(dir.path())) EXPECT_EQ(entry.path(), file);
}

const char* const kWrittenInto =
    "it changed during the run (another program wrote into it); its new contents are kept as they are: start the run "
    "again.";
const char* const kAnotherInPlace =
    "it changed during the run (another program put another file in its place); its new contents are kept as they "
    "are: start the run again.";

void renameAnotherFileIntoPlace(const fs::path& file) {
    kolmar::test::writeFile(file.parent_path() / "update.tmp", otherProgramsFile());
    fs::rename(file.parent_path() / "update.tmp", file);
}
void renameACopyIntoPlace(const fs::path& file) {
    fs::copy_file(file, file.parent_path() / "copy.tmp");
    fs::rename(file.parent_path() / "copy.tmp", file);
}
void writeIntoIt(const fs::path& file) {
    const std::string bytes = otherProgramsFile();
    const int fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, bytes.data() + bytes.size() - 100, 1, static_cast<off_t>(bytes.size() - 100)), 1);
    ::close(fd);
}
void removeIt(const fs::path& file) { fs::remove(file); }

INSTANTIATE_TEST_SUITE_P(
    Cases, FileChangedDuringTheRun,
    ::testing::Values(
        ChangedDuringTheRun{"AnotherFileRenamedIntoPlaceBeforeTheSwap", change::ReplacementStep::Checked,
                            renameAnotherFileIntoPlace, kAnotherInPlace},
        ChangedDuringTheRun{"AnotherFileRenamedIntoPlaceBeforeTheCheck", change::ReplacementStep::Written,
                            renameAnotherFileIntoPlace, kAnotherInPlace},
        ChangedDuringTheRun{"AnotherFileRenamedIntoPlaceWhileTheNewOneIsMade", change::ReplacementStep::Read,
                            renameAnotherFileIntoPlace, kAnotherInPlace},
        ChangedDuringTheRun{"WrittenIntoBeforeTheSwap", change::ReplacementStep::Checked, writeIntoIt, kWrittenInto},
        // The check finds a page of the new file other than the old one's: it says why.
        ChangedDuringTheRun{"WrittenIntoBeforeTheCheck", change::ReplacementStep::Written, writeIntoIt, kWrittenInto},
        ChangedDuringTheRun{"RemovedBeforeTheSwap", change::ReplacementStep::Checked, removeIt,
                            "it was removed or renamed during the run; start the run again."},
        // A copy of the same contents in its place: still the file the run read.
        ChangedDuringTheRun{"ACopyPutInPlace", change::ReplacementStep::Checked, renameACopyIntoPlace, nullptr}),
    kolmar::test::ByCaseName());

// A full disk: a small file system that holds nd.mdb but not a second copy of it (made when
// the tests run as root, who may mount one).
TEST(KeysInFile, AFullDiskLeavesTheFileAsItWasAndNoNewFileBehind) {
    if (!kolmar::test::runningAsRoot()) GTEST_SKIP() << "mounting a small file system needs root";
    TempDir dir;
    const fs::path disk = dir / "disk";
    const SmallDisk mounted(disk, "size=" + std::to_string(fs::file_size(regionDatabase()) + 64 * 1024));
    ASSERT_TRUE(mounted.error.empty()) << mounted.error;
    const std::string file = (disk / "nd.mdb").string();
    fs::copy_file(regionDatabase(), file);
    try {
        runWith(file, {"PRG  BAL"});
        ADD_FAILURE() << "wrote the file on a full disk";
    } catch (const Error& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Cannot change the database '" + file + "': table keys could not be written into it: No space left on device.");
    }
    EXPECT_EQ(readFile(file), readFile(regionDatabase()));
    EXPECT_EQ(std::distance(fs::directory_iterator(disk), fs::directory_iterator()), 1);
}

// nd.mdb on a file system mounted read-only (made when the tests run as root, who may mount
// one): the creation of keys is refused, saying so rather than that the file is read-only.
TEST(KeysInFile, AFileOnAReadOnlyMountRefusesTheCreationSayingSo) {
    if (!kolmar::test::runningAsRoot()) GTEST_SKIP() << "mounting a file system needs root";
    TempDir dir;
    const fs::path disk = dir / "disk";
    const SmallDisk mounted(disk, "size=16m");
    ASSERT_TRUE(mounted.error.empty()) << mounted.error;
    const std::string file = (disk / "nd.mdb").string();
    fs::copy_file(regionDatabase(), file);
    ASSERT_EQ(::mount("tmpfs", disk.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr), 0) << std::strerror(errno);
    EXPECT_EQ(creationRefusal(file), "Cannot change the database '" + file +
                                         "': it lies on a file system mounted read-only; mount it writable, or keep "
                                         "the file unchanged with kolmar-cli --keep-database.");
    EXPECT_EQ(readFile(file), readFile(regionDatabase()));
}

// nd.mdb mounted on its own (a single file mounted into the folder, as a container's volume
// may be): no file can be renamed over it, so its change is refused at the creation of keys
// (made when the tests run as root, who may mount one).
TEST(KeysInFile, AFileMountedOnItsOwnRefusesTheCreation) {
    if (!kolmar::test::runningAsRoot()) GTEST_SKIP() << "mounting a file needs root";
    TempDir dir;
    const std::string file = (dir / "nd.mdb").string();
    const std::string source = (dir / "elsewhere.mdb").string();
    fs::copy_file(regionDatabase(), source);
    kolmar::test::writeFile(file, "");
    ASSERT_EQ(::mount(source.c_str(), file.c_str(), nullptr, MS_BIND, nullptr), 0) << std::strerror(errno);
    struct Unmount {
        const std::string& path;
        ~Unmount() { ::umount(path.c_str()); }
    } unmount{file};
    EXPECT_EQ(creationRefusal(file), "Cannot change the database '" + file +
                                         "': it is mounted on its own, and a changed file cannot take its place.");
}

// A run killed while it writes (at several moments from the appearance of the new file on):
// nd.mdb is the old file or the new one, whole.
TEST(KeysInFile, ARunKilledWhileWritingLeavesTheOldFileOrTheNew) {
    TempDir dir;
    const std::string file = (dir / "nd.mdb").string();
    const std::string old = readFile(regionDatabase());
    std::vector<std::string> keys;
    for (int i = 0; i < 20000; ++i) keys.push_back("K" + std::to_string(100000 + i));
    std::vector<std::string> expected;
    for (const std::string& key : keys) expected.push_back(key + std::string(10 - key.size(), ' '));
    std::sort(expected.begin(), expected.end());
    int sawOld = 0, sawNew = 0;
    // The last one is not killed.
    for (int delay : {0, 100, 300, 1000, 3000, 10000, 30000, 100000, -1}) {
        kolmar::test::writeFile(file, old);
        for (const auto& entry : fs::directory_iterator(dir.path()))
            if (entry.path() != fs::path(file)) fs::remove(entry.path());
        const pid_t child = ::fork();
        if (child == 0) {
            try {
                runWith(file, keys);
            } catch (...) {
                ::_exit(1);
            }
            ::_exit(0);
        }
        // The moment the new file appears, then the delay (microseconds).
        bool appeared = false;
        for (int wait = 0; wait < 200000 && !appeared; ++wait) {
            for (const auto& entry : fs::directory_iterator(dir.path()))
                if (entry.path().filename().string().rfind(".nd.mdb.", 0) == 0) appeared = true;
            int status = 0;
            if (!appeared && ::waitpid(child, &status, WNOHANG) == child) break;
            if (!appeared) ::usleep(50);
        }
        if (delay >= 0) {
            ::usleep(static_cast<useconds_t>(delay));
            ::kill(child, SIGKILL);
        }
        ::waitpid(child, nullptr, 0);
        const std::string now = readFile(file);
        if (now == old) {
            ++sawOld;
        } else {
            ++sawNew;
            EXPECT_EQ(libmdbKeys(file), expected) << "killed " << delay << " us after the new file appeared";
        }
    }
    EXPECT_GT(sawOld, 0);
    EXPECT_GT(sawNew, 0);

    // A run killed while writing leaves its new file beside nd.mdb; the next run removes it,
    // also when it has the same process number (as runs in a container often have).
    kolmar::test::writeFile(dir / ".nd.mdb.999999999.new", "left by a killed run");
    kolmar::test::writeFile(dir / (".nd.mdb." + std::to_string(::getpid()) + ".new"), "left by a killed run");
    runWith(file, {"PRG  BAL"});
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace kolmar::jet::test
