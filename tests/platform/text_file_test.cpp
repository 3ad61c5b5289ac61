// SPDX-License-Identifier: GPL-3.0-or-later
// Text files of X-Plane and other programs read as one text whatever their encoding and line
// ends; anything but a regular file, and a line past the bound, refused naming the file.
#include "platform/text_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#ifdef _WIN32
#include <windows.h>

#include "platform/wide_path.h"
#endif

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/code_page.h"
#include "platform/error.h"
#include "support/case_names.h"
#include "support/test_support.h"

namespace kolmar::platform {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using test::writeFile;

// The text every encoding below stands for: "I", a version line, a row with "é" (Windows-1252
// E9), the terminator.
const std::string kAnsiText = "I\n1150 Version - data cycle 1310\n 3 49.15 16.69 800 11390 130 4.5 BNO ENRT LK CAF\xE9\n99\n";

// The text saved with each line end and in each encoding.
std::vector<std::pair<std::string, std::string>> savedForms() {
    std::vector<std::pair<std::string, std::string>> forms = {{"Lf", kAnsiText}};
    std::string crlf;
    for (char c : kAnsiText) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    forms.emplace_back("CrLf", crlf);
    for (const test::NamedForm& form : test::kSavedForms) {
        forms.emplace_back(form.name, test::savedAs(crlf, form.form));
        if (form.form != test::SavedForm::CrAlone)
            forms.emplace_back(std::string(form.name) + "CrAlone",
                               test::savedAs(test::savedAs(crlf, test::SavedForm::CrAlone), form.form));
    }
    return forms;
}

TEST(TextFile, EveryLineEndAndEncodingReadsAsTheSameText) {
    overrideAnsiCodePage(1252);
    TempDir dir;
    for (const auto& [name, bytes] : savedForms()) {
        writeFile(dir / "earth_nav.dat", bytes);
        EXPECT_EQ(readTextFile((dir / "earth_nav.dat").string()), kAnsiText) << name;
        EXPECT_EQ(readTextHead((dir / "earth_nav.dat").string(), 2), "I\n1150 Version - data cycle 1310\n") << name;
    }
    overrideAnsiCodePage(0);
}

// A character cut by the end of a block of the file is read whole: "é" and "€" of UTF-8 and a
// surrogate pair of UTF-16 (a character Windows-1252 lacks, one "?") at every cut.
TEST(TextFile, CharactersAcrossBlocksAreReadWhole) {
    overrideAnsiCodePage(1252);
    TempDir dir;
    const std::size_t block = 1 << 16;
    for (std::size_t shift = 0; shift < 4; ++shift) {
        const std::string lead(block - 3 - 2 + shift, 'a');
        writeFile(dir / "utf8", "\xEF\xBB\xBF" + lead + "\xC3\xA9\xE2\x82\xAC\n");
        EXPECT_EQ(readTextFile((dir / "utf8").string()), lead + "\xE9\x80\n") << shift;
        const std::string units = test::savedAs(std::string(block / 2 - 2 + shift, 'a'), test::SavedForm::Utf16LittleWithMark);
        writeFile(dir / "utf16", units + std::string("\x3D\xD8\x00\xDE\n\0", 6));
        EXPECT_EQ(readTextFile((dir / "utf16").string()), std::string(block / 2 - 2 + shift, 'a') + "?\n") << shift;
    }
    overrideAnsiCodePage(0);
}

TEST(TextLineReader, LinesEndAtLfCrLfAndCrAloneAndTheLastNeedsNone) {
    TempDir dir;
    writeFile(dir / "lines", "a\r\nb\rc\n\nd");
    TextLineReader reader((dir / "lines").string());
    std::vector<std::string> lines;
    for (std::string line; reader.readLine(line);) lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{"a", "b", "c", "", "d"}));
    EXPECT_EQ(reader.lineNumber(), 5u);
}

TEST(TextLineReader, ACrLfAcrossTwoBlocksEndsOneLine) {
    TempDir dir;
    const std::string first(TextLineReader::kLineLimit - 1, 'x');
    writeFile(dir / "lines", first + "\r\ny\r\n");
    TextLineReader reader((dir / "lines").string());
    std::vector<std::string> lines;
    for (std::string line; reader.readLine(line);) lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{first, "y"}));
}

TEST(TextLineReader, AMissingFileHasNoLinesUnlessItMustExist) {
    TempDir dir;
    TextLineReader reader((dir / "apt.dat").string());
    EXPECT_TRUE(reader.missing());
    std::string line;
    EXPECT_FALSE(reader.readLine(line));
    EXPECT_EQ(readTextFileIfPresent((dir / "apt.dat").string()), "");
#ifdef _WIN32
    const std::string noSuchFile = windowsReason(ERROR_FILE_NOT_FOUND);
#else
    const std::string noSuchFile = "No such file or directory";
#endif
    EXPECT_EQ(test::errorOf([&] { readTextFile((dir / "apt.dat").string()); }),
              "Cannot read " + (dir / "apt.dat").string() + ": " + noSuchFile);
}

// What lies in the file's place, and the reason the refusal gives.
struct SpecialFile {
    const char* name;
    std::function<void(const fs::path&)> make;
    const char* reason;
};

void PrintTo(const SpecialFile& test, std::ostream* os) { *os << test.name; }

const SpecialFile kSpecialFiles[] = {
#ifndef _WIN32
    // Named pipes and devices in the file system are POSIX's.
    {"NamedPipe", [](const fs::path& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); },
     "it is a named pipe (FIFO)"},
    {"LinkToDevZero", [](const fs::path& path) { fs::create_symlink("/dev/zero", path); }, "it is a device"},
#endif
    {"Folder", [](const fs::path& path) { fs::create_directory(path); }, "it is a folder"},
    {"LineWithoutEnd",
     [](const fs::path& path) { writeFile(path, "I\n" + std::string(TextLineReader::kLineLimit + 1, '\0')); },
     "line 2 is longer than 65536 bytes"},
    {"LongLineWithEnd",
     [](const fs::path& path) { writeFile(path, std::string(TextLineReader::kLineLimit + 1, 'x') + "\n"); },
     "line 1 is longer than 65536 bytes"},
};

class SpecialFiles : public testing::TestWithParam<SpecialFile> {};

// Refused at once, naming the file and what is in its place; nothing blocks or fills memory.
TEST_P(SpecialFiles, AreRefusedNamingTheFile) {
    TempDir dir;
    const fs::path path = dir / "apt.dat";
    GetParam().make(path);
    std::string message;
    std::string file;
    try {
        TextLineReader reader(path.string());
        for (std::string line; reader.readLine(line);) {
        }
    } catch (const FileError& error) {
        message = error.what();
        file = error.file();
    }
    EXPECT_EQ(message, "Cannot read " + path.string() + ": " + GetParam().reason);
    EXPECT_EQ(file, path.string());
}

INSTANTIATE_TEST_SUITE_P(Kinds, SpecialFiles, testing::ValuesIn(kSpecialFiles), test::ByCaseName());

}  // namespace
}  // namespace kolmar::platform
