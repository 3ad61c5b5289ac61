// SPDX-License-Identifier: GPL-3.0-or-later
#include "xplane/original_navaid_file.h"

#include <algorithm>
#include <cassert>
#include <fstream>
#include <map>
#include <vector>

#include "platform/file_checksum.h"
#include "platform/file_copy.h"
#include "platform/paths.h"
#include "platform/regular_file.h"
#include "platform/replacing_file.h"
#include "platform/text_file.h"
#include "xplane/xplane_text.h"

namespace kolmar::xplane {

namespace {

// How many sums of each name the record keeps.
constexpr std::size_t kSumsKept = 8;
constexpr std::size_t kSumLength = 64;
// The record is a few lines; no more of it is read.
constexpr std::size_t kRecordBytesRead = 64 * 1024;
// The longest name of a folder of originals, in bytes, below the file systems' 255.
constexpr std::size_t kFolderNameBytes = 200;
// The file of a folder of originals that names the X-Plane folder it belongs to.
constexpr std::string_view kFolderNameFile = "folder.txt";

bool isSum(std::string_view text) {
    return text.size() == kSumLength && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

// The lines of the record, in the form of the sha256sum tool ("SUM  NAME"), latest first.
struct RecordedSum {
    std::string sum;
    std::string name;
};

// The sums of the record; none when there is no record or it cannot be read (then every file
// counts as X-Plane's own, as before the first run).
std::vector<RecordedSum> recordedSums(const navdata::ConversionState& state) {
    platform::RegularFileReader in(platform::nativePath(writtenNavaidRecord(state)));
    std::vector<RecordedSum> sums;
    if (in.fd() < 0) return sums;
    std::string text;
    char block[4096];
    for (ssize_t count; text.size() < kRecordBytesRead && (count = in.read(block, sizeof block)) > 0;)
        text.append(block, static_cast<std::size_t>(count));
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string_view line = std::string_view(text).substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.size() >= kSumLength && isSum(line.substr(0, kSumLength))) {
            std::string_view name = line.substr(kSumLength);
            while (!name.empty() && (name.front() == ' ' || name.front() == '*')) name.remove_prefix(1);
            sums.push_back({std::string(line.substr(0, kSumLength)), std::string(name)});
        }
        start = end + 1;
    }
    return sums;
}

// The second line of a file, without its line end: the version line of an X-Plane file.
std::string versionLineOf(const std::string& path) {
    std::ifstream in(platform::nativePath(path), std::ios::binary);
    std::string head(256, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(in.gcount()));
    const std::size_t start = head.find('\n');
    if (start == std::string::npos) return {};
    std::string line = head.substr(start + 1, head.find('\n', start + 1) - start - 1);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

// The program's version line of a classic file: "600 Version - 20" and the cycle as "YY.CC"
// (X-Plane's own read "600 Version - data cycle ...").
bool isProgramsClassicVersionLine(std::string_view line) {
    for (std::string_view version : {"600", "640", "810"}) {
        const std::string start = std::string(version) + std::string(kClassicVersionText);
        if (line.substr(0, start.size()) == start && line.size() <= start.size() + 5 &&
            line.find('.', start.size()) != std::string_view::npos)
            return true;
    }
    return false;
}

// `folder` without separators at its ends, with " - " between its names.
std::string folderLabel(const std::string& folder) {
    std::string label;
    std::size_t start = 0;
    while (start < folder.size()) {
        std::size_t end = folder.find(platform::pathSeparator(), start);
        if (end == std::string::npos) end = folder.size();
        if (end > start) {
            if (!label.empty()) label += " - ";
            label.append(folder, start, end - start);
        }
        start = end + 1;
    }
    if (label.empty()) label = "root";
    if (label.size() > kFolderNameBytes) {
        // The end of the path tells most; the cut falls between two characters.
        std::size_t cut = label.size() - kFolderNameBytes;
        while (cut < label.size() && (static_cast<unsigned char>(label[cut]) & 0xC0) == 0x80) ++cut;
        label.erase(0, cut);
    }
    return label;
}

// The X-Plane folder that a folder of originals names, or nothing when it names none. Only a
// regular file is read (kolmar::FileError for anything else in its place).
std::string claimedFolder(const std::string& copies) {
    platform::TextLineReader in(copies + platform::pathSeparator() + std::string(kFolderNameFile));
    std::string line;
    in.readLine(line);
    return line;
}

}  // namespace

std::string originalsFolder(const navdata::ConversionState& state, const std::string& folder) {
    const std::string base = state.DataDir + platform::pathSeparator() + folderLabel(folder);
    for (int number = 1;; ++number) {
        const std::string candidate = number == 1 ? base : base + " (" + std::to_string(number) + ")";
        if (!platform::folderExists(candidate)) return candidate;
        const std::string claimed = claimedFolder(candidate);
        if (claimed.empty() || claimed == folder) return candidate;
    }
}

void claimOriginalsFolder(const std::string& copies, const std::string& folder) {
    if (claimedFolder(copies) == folder) return;
    const std::string text = folder + "\n";
    platform::ReplacingFile file(copies + platform::pathSeparator() + std::string(kFolderNameFile));
    file.write(text.data(), text.size());
    file.commit();
}

bool writtenByTheProgram(const navdata::ConversionState& state, const std::string& path) {
    if (!platform::fileExists(path)) return false;
    if (isProgramsClassicVersionLine(versionLineOf(path))) return true;
    const std::vector<RecordedSum> sums = recordedSums(state);
    if (sums.empty()) return false;
    const std::string sum = platform::sha256OfFile(path);
    return std::any_of(sums.begin(), sums.end(), [&sum](const RecordedSum& recorded) { return recorded.sum == sum; });
}

std::string writtenNavaidRecord(const navdata::ConversionState& state) {
    assert(!state.DataDir.empty() && "the record lies in the data folder, which the form sets");
    return state.DataDir + platform::pathSeparator() + "earth_nav.sha256";
}

bool keepOriginalNavaidFile(const navdata::ConversionState& state) {
    const std::string current = state.XpPath + "earth_nav.dat";
    if (platform::fileExists(state.originalNavaidFile()) && writtenByTheProgram(state, current)) return false;
    platform::copyFileWithTime(current, state.originalNavaidFile());
    return true;
}

void recordWrittenFile(const navdata::ConversionState& state, std::string_view name, const std::string& sum) {
    std::vector<RecordedSum> sums = recordedSums(state);
    sums.erase(std::remove_if(sums.begin(), sums.end(),
                              [&](const RecordedSum& recorded) { return recorded.sum == sum && recorded.name == name; }),
               sums.end());
    sums.insert(sums.begin(), {sum, std::string(name)});

    std::string text;
    std::map<std::string, std::size_t> kept;
    for (const RecordedSum& recorded : sums)
        if (++kept[recorded.name] <= kSumsKept) text += recorded.sum + "  " + recorded.name + "\r\n";
    platform::ReplacingFile record(writtenNavaidRecord(state));
    record.write(text.data(), text.size());
    record.commit();
}

void recordWrittenNavaidFile(const navdata::ConversionState& state, const std::string& sum) {
    recordWrittenFile(state, "earth_nav.dat", sum);
}

}  // namespace kolmar::xplane
