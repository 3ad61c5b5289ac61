// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ini_file.h"

#include "platform/code_page.h"
#include "platform/error.h"
#include "platform/unicode_text.h"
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
        {"byte-order mark", "\xEF\xBB\xBF[Main]\nCestaND=x\n", "Main", "CestaND", "x"},
    };
    TempDir dir;
    for (const IniCase& c : cases) {
        writeFile(dir / "kolmar.ini", c.file);
        EXPECT_EQ(readIniString((dir / "kolmar.ini").string(), c.section, c.key, "default"), c.expected)
            << c.name;
    }
}

// A file any Linux editor writes is UTF-8, with or without its mark; Notepad's "Unicode" is
// UTF-16; a file in neither is in the ANSI code page (here Windows-1250), as Windows reads it.
// The value comes back as UTF-8 in each.
TEST(ReadIniString, ReadsUtf8AndUtf16AndElseTheAnsiCodePage) {
    const std::string path = "/home/pilot/Leteck\xc3\xa9 simul\xc3\xa1tory/X-Plane 10";  // "Letecké simulátory"
    const std::string line = "[Main]\r\nCestaXP=" + path + "\r\n";
    auto utf16 = [](const std::string& text, bool littleEndian) {
        std::string bytes = littleEndian ? "\xFF\xFE" : "\xFE\xFF";
        const std::u16string units = utf16FromUtf8(text).value();
        for (const char16_t unit : units) {
            const char low = static_cast<char>(unit & 0xFF), high = static_cast<char>(unit >> 8);
            bytes += littleEndian ? std::string{low, high} : std::string{high, low};
        }
        return bytes;
    };
    const struct {
        const char* name;
        std::string file;
        const char* key;
        std::string expected;
    } cases[] = {
        {"UTF-8", line, "CestaXP", path},
        {"UTF-8 with its mark", "\xEF\xBB\xBF" + line, "CestaXP", path},
        {"UTF-16, little end first", utf16(line, true), "CestaXP", path},
        {"UTF-16, big end first", utf16(line, false), "CestaXP", path},
        {"Windows-1250", "[Main]\r\nCestaXP=c:\\hry\\\xe8\xe1p\r\n", "CestaXP", "c:\\hry\\\xc4\x8d\xc3\xa1p"},  // "čáp"
        // The whole file decides: a value that reads as UTF-8 in a file that does not.
        {"Windows-1250 in one value only", "[Main]\r\nCestaND=\xc4\x8d\r\nCestaXP=\xe8\r\n", "CestaND",
         "\xc3\x84\xc5\xa4"},  // "ÄŤ"
    };
    overrideAnsiCodePage(1250);
    TempDir dir;
    for (const auto& c : cases) {
        writeFile(dir / "kolmar.ini", c.file);
        EXPECT_EQ(readIniString((dir / "kolmar.ini").string(), "Main", c.key, ""), c.expected) << c.name;
    }
    overrideAnsiCodePage(0);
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
    // Characters, not bytes, in a UTF-8 file.
    std::string accented;
    for (int i = 0; i < 2048; ++i) accented += "\xc3\xa1";
    writeFile(dir / "long.ini", "[Main]\r\nCestaND=" + accented + "\r\n");
    EXPECT_EQ(readIniString((dir / "long.ini").string(), "Main", "CestaND", ""), accented.substr(0, 2 * 2047));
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
