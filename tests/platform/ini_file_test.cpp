// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ini_file.h"

#include "platform/error.h"
#include "support/case_names.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include "platform/wide_path.h"
#include "support/windows_test_files.h"
#endif

#include <sys/stat.h>

#include <filesystem>
#include <functional>

namespace kolmar::platform {
namespace {

using test::TempDir;
using test::writeFile;

struct IniCase {
    const char* name;
    const char* file;
    const char* section;
    const char* key;
    const char* expected;
};

TEST(ReadIniString, FollowsTheProfileRules) {
    const IniCase cases[] = {
        {"plain", "[Main]\nCestaND=c:\\fs9\\\n", "Main", "CestaND", "c:\\fs9\\"},
        {"section case", "[mAIN]\nCestaND=x\n", "Main", "CestaND", "x"},
        {"key case", "[Main]\ncestand=x\n", "Main", "CestaND", "x"},
        {"blanks around key and value", "[Main]\n \t CestaND \t= \t c:\\x plane \t\n", "Main", "CestaND",
         "c:\\x plane"},
        {"blanks inside the brackets", "[ Main ]\nCestaND=x\n", "Main", "CestaND", "x"},
        {"CR LF line ends", "[Main]\r\nCestaXP=c:\\xp\r\nCestaND=c:\\nd\r\n", "Main", "CestaXP", "c:\\xp"},
        {"no final line end", "[Main]\nCestaND=last", "Main", "CestaND", "last"},
        {"missing section", "[Other]\nCestaND=x\n", "Main", "CestaND", "default"},
        {"missing key", "[Main]\nCestaXP=x\n", "Main", "CestaND", "default"},
        {"key of another section", "[Main]\nA=1\n[Other]\nCestaND=x\n", "Main", "CestaND", "default"},
        {"key before any section", "CestaND=x\n[Main]\n", "Main", "CestaND", "default"},
        {"first key counts", "[Main]\nCestaND=first\nCestaND=second\n", "Main", "CestaND", "first"},
        {"first section counts", "[Main]\nA=1\n[Main]\nCestaND=x\n", "Main", "CestaND", "default"},
        {"first section value wins", "[Main]\nCestaND=a\n[main]\nCestaND=b\n", "Main", "CestaND", "a"},
        {"empty value", "[Main]\nCestaND=\n", "Main", "CestaND", ""},
        {"equals sign in value", "[Main]\nCestaND=a=b\n", "Main", "CestaND", "a=b"},
        {"quoted value", "[Main]\nCestaND=\" c:\\x \"\n", "Main", "CestaND", " c:\\x "},
        {"single quote alone kept", "[Main]\nCestaND='x\n", "Main", "CestaND", "'x"},
        {"line without equals sign", "[Main]\nCestaND\nCestaND=x\n", "Main", "CestaND", "x"},
        {"bytes unchanged", "[Main]\nCestaND=c:\\hry\\\xe8\xe1p\n", "Main", "CestaND", "c:\\hry\\\xe8\xe1p"},
        {"byte-order mark", "\xEF\xBB\xBF[Main]\nCestaND=x\n", "Main", "CestaND", "x"},
    };
    TempDir dir;
    for (const IniCase& c : cases) {
        writeFile(dir / "kolmar.ini", c.file);
        EXPECT_EQ(readIniString((dir / "kolmar.ini").string(), c.section, c.key, "default"), c.expected)
            << c.name;
    }
}

TEST(ReadIniString, CutsValuesAt2047Characters) {
    TempDir dir;
    for (std::size_t length : {2046u, 2047u, 2048u, 5000u}) {
        std::string value(length, 'v');
        value.back() = 'e';
        writeFile(dir / "long.ini", "[Main]\r\nCestaND=" + value + "  \r\n");
        std::string read = readIniString((dir / "long.ini").string(), "Main", "CestaND", "");
        EXPECT_EQ(read, value.substr(0, 2047)) << length;
    }
}

TEST(ReadIniString, MissingFileGivesTheDefault) {
    TempDir dir;
    EXPECT_EQ(readIniString((dir / "none.ini").string(), "Main", "CestaXP", "c:\\x-plane"), "c:\\x-plane");
    // A file where its folder should be: no folder, so no file either.
    writeFile(dir / "plain", "x");
    EXPECT_EQ(readIniString((dir / "plain" / "kolmar.ini").string(), "Main", "CestaXP", "c:\\x-plane"), "c:\\x-plane");
    // Trailing blanks of a default are dropped, as the profile functions do.
    EXPECT_EQ(readIniString((dir / "none.ini").string(), "Main", "CestaXP", "x  "), "x");
}

// What stands in place of a settings file, made by the test.
struct SpecialSettings {
    const char* name;
    std::function<void(const std::filesystem::path&)> make;
    const char* reason;
};

void PrintTo(const SpecialSettings& test, std::ostream* os) { *os << test.name; }

class SpecialSettingsFile : public ::testing::TestWithParam<SpecialSettings> {};

TEST_P(SpecialSettingsFile, IsRefusedNamingTheFileWithoutWaitingOrReadingItWhole) {
    TempDir dir;
    const std::string path = (dir / "kolmar.ini").string();
    GetParam().make(path);
    try {
        readIniString(path, "Main", "CestaXP", "c:\\x-plane");
        ADD_FAILURE() << "no error";
    } catch (const FileError& error) {
        EXPECT_EQ(std::string(error.what()), "Cannot read the settings file " + path);
        EXPECT_EQ(error.file(), path);
        EXPECT_EQ(error.reason(), GetParam().reason);
    }
}

const SpecialSettings kSpecialSettings[] = {
#ifndef _WIN32
    // Named pipes and devices in the file system are POSIX's.
    SpecialSettings{"NamedPipe", [](const std::filesystem::path& path) { ::mkfifo(path.c_str(), 0600); },
                    "it is a named pipe (FIFO)"},
    SpecialSettings{"LinkToEndlessDevice",
                    [](const std::filesystem::path& path) { std::filesystem::create_symlink("/dev/zero", path); },
                    "it is a device"},
#endif
    SpecialSettings{"Folder", [](const std::filesystem::path& path) { std::filesystem::create_directory(path); },
                    "it is a folder"},
    SpecialSettings{"LargerThanOneMebibyte",
                    [](const std::filesystem::path& path) {
                        writeFile(path, "[Main]\r\nCestaXP=x\r\n" + std::string(1 << 20, ';'));
                    },
                    "it is larger than 1 MiB"},
};

INSTANTIATE_TEST_SUITE_P(ReadIniString, SpecialSettingsFile, ::testing::ValuesIn(kSpecialSettings),
                         kolmar::test::ByCaseName());

TEST(ReadIniString, FileOfExactlyOneMebibyteIsRead) {
    TempDir dir;
    const std::string head = "[Main]\r\nCestaXP=x\r\n";
    writeFile(dir / "kolmar.ini", head + std::string((1 << 20) - head.size(), ';'));
    EXPECT_EQ(readIniString((dir / "kolmar.ini").string(), "Main", "CestaXP", ""), "x");
}

#ifndef _WIN32
// POSIX permissions (Windows: a file another program holds, in the Windows suite).
TEST(ReadIniString, UnreadableFileIsRefusedWithTheSystemsReason) {
    TempDir dir;
    writeFile(dir / "kolmar.ini", "[Main]\r\nCestaXP=x\r\n");
    std::filesystem::permissions(dir / "kolmar.ini", std::filesystem::perms::owner_write);
    std::string message;
    std::string reason;
    {
        test::AsNobody nobody;
        try {
            readIniString((dir / "kolmar.ini").string(), "Main", "CestaXP", "");
        } catch (const FileError& error) {
            message = error.what();
            reason = error.reason();
        }
    }
    EXPECT_EQ(message, "Cannot read the settings file " + (dir / "kolmar.ini").string());
    EXPECT_EQ(reason, "Permission denied");
}
#endif

#ifdef _WIN32
// Windows: a file another program holds without sharing it.
TEST(ReadIniString, FileHeldWithoutSharingIsRefusedWithTheSystemsReason) {
    TempDir dir;
    writeFile(dir / "kolmar.ini", "[Main]\r\nCestaXP=x\r\n");
    test::HeldFile held(dir / "kolmar.ini", 0);
    const std::string path = test::ansiOf(dir / "kolmar.ini");
    try {
        readIniString(path, "Main", "CestaXP", "");
        ADD_FAILURE() << "no error";
    } catch (const FileError& error) {
        EXPECT_EQ(std::string(error.what()), "Cannot read the settings file " + path);
        EXPECT_EQ(error.reason(), windowsReason(ERROR_SHARING_VIOLATION));
    }
}

#endif

}  // namespace
}  // namespace kolmar::platform
