// Table keys written into the database file: created by the run's command, filled, written
// into a copy of the region fixture and read back by libmdb and the engine; refused at its
// creation while another program or another run holds the file; left out of the file when
// the file is to be kept unchanged.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "jet/database.h"
#include "platform/error.h"
#include "support/jet_support.h"
#include "support/libmdb_reader.h"
#include "support/test_support.h"

namespace kolmar::jet::test {
namespace {

namespace fs = std::filesystem;
using kolmar::test::readFile;
using kolmar::test::TempDir;

// The run's commands (data/navigation_database.cpp).
const std::string kDropKeys = "drop table keys\r\n";
const std::string kCreateKeys = "CREATE TABLE keys\r\n\t(\r\n\tklic char(10) PRIMARY KEY\r\n\t)  \r\n";

std::vector<std::string> libmdbKeys(const fs::path& file) {
    std::vector<std::string> keys;
    for (const auto& row : writer::test::readWithLibmdb(file, "keys").rows) keys.push_back(std::get<std::string>(row.at(0)));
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

TEST(KeysInFile, TheKeysAppendedAreInTheFileAndASecondRunDoesNotMakeItGrow) {
    TempDir dir;
    const std::string file = (dir / "nd.mdb").string();
    fs::copy_file(regionDatabase(), file);
    runWith(file, {"PRG  BAL", "AB1  CD2", "OKL  VLM"});
    EXPECT_EQ(libmdbKeys(file), (std::vector<std::string>{"AB1  CD2  ", "OKL  VLM  ", "PRG  BAL  "}));
    const auto size = fs::file_size(file);
    for (const std::string& table : {"Waypoints", "Airways", "AirwayLegs", "Navaids"})
        EXPECT_EQ(writer::test::readWithLibmdb(file, table).rows, writer::test::readWithLibmdb(regionDatabase(), table).rows)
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

// A child process that holds a lock on `file` until it is ended: a byte-range lock as Jet takes
// on its lock file, or the advisory lock of another run.
class LockHolder {
public:
    LockHolder(const std::string& file, bool byteRange) {
        int ready[2];
        if (::pipe(ready) != 0) throw std::runtime_error("pipe");
        pid_ = ::fork();
        if (pid_ == 0) {
            const int fd = ::open(file.c_str(), O_RDWR | O_CREAT, 0666);
            struct flock lock {};
            lock.l_type = F_WRLCK;
            lock.l_whence = SEEK_SET;
            lock.l_start = 0x10000000;
            lock.l_len = 1;
            const bool locked = byteRange ? ::fcntl(fd, F_SETLK, &lock) == 0 : ::flock(fd, LOCK_EX) == 0;
            const char answer = locked ? 'y' : 'n';
            (void)!::write(ready[1], &answer, 1);
            ::pause();
            ::_exit(0);
        }
        char answer = 'n';
        (void)!::read(ready[0], &answer, 1);
        ::close(ready[0]);
        ::close(ready[1]);
        if (answer != 'y') throw std::runtime_error("the child could not lock " + file);
    }
    ~LockHolder() {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }

private:
    pid_t pid_ = -1;
};

TEST(KeysInFile, AHeldLockFileOrASecondRunRefusesTheCreationAndAStaleLockFileDoesNot) {
    TempDir dir;
    const std::string file = (dir / "nd.mdb").string();
    const std::string lockFile = (dir / "nd.ldb").string();
    fs::copy_file(regionDatabase(), file);
    const auto creationFails = [&] {
        Database database;
        openFile(database, file);
        try {
            database.execute(kCreateKeys);
            return std::string();
        } catch (const Error& error) {
            return std::string(error.what());
        }
    };
    {
        LockHolder jet(lockFile, true);
        EXPECT_EQ(creationFails(), "Cannot modify database '" + file + "': it is open in another program (its lock file nd.ldb is held).");
    }
    {
        LockHolder otherRun(file, false);
        EXPECT_EQ(creationFails(), "Cannot modify database '" + file + "': another run of this program is changing it.");
    }
    ASSERT_TRUE(fs::exists(lockFile));  // left behind by a program that ended
    EXPECT_EQ(creationFails(), "");
    EXPECT_EQ(readFile(file), readFile(regionDatabase()));
}

}  // namespace
}  // namespace kolmar::jet::test
