// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/original_navaid_file.h"

#include <algorithm>
#include <vector>

#include "platform/file_checksum.h"
#include "platform/file_copy.h"
#include "platform/paths.h"
#include "platform/regular_file.h"
#include "platform/replacing_file.h"

namespace kolmar::data {

namespace {

// How many sums the record keeps.
constexpr std::size_t kSumsKept = 8;
constexpr std::size_t kSumLength = 64;
// What follows each sum on its line, in the form of the sha256sum tool.
constexpr std::string_view kSumLineEnd = "  earth_nav.dat\r\n";

bool isSum(std::string_view text) {
    return text.size() == kSumLength && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

// The sums of the record, latest first; none when there is no record or it cannot be read
// (then every navaid file counts as X-Plane's own, as before the first run).
std::vector<std::string> recordedSums(const ConversionState& state) {
    platform::RegularFileReader in(platform::nativePath(writtenNavaidRecord(state)));
    std::vector<std::string> sums;
    if (in.fd() < 0) return sums;
    std::string text;
    char block[4096];
    for (ssize_t count; (count = in.read(block, sizeof block)) > 0 && text.size() < 2 * kSumsKept * sizeof block;)
        text.append(block, static_cast<std::size_t>(count));
    for (std::size_t start = 0; start < text.size() && sums.size() < kSumsKept;) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string_view line = std::string_view(text).substr(start, end - start);
        if (line.size() >= kSumLength && isSum(line.substr(0, kSumLength)))
            sums.emplace_back(line.substr(0, kSumLength));
        start = end + 1;
    }
    return sums;
}

}  // namespace

std::string writtenNavaidRecord(const ConversionState& state) {
    return state.DataDir + platform::pathSeparator() + "earth_nav.sha256";
}

bool keepOriginalNavaidFile(const ConversionState& state) {
    const std::string current = state.XpPath + "earth_nav.dat";
    const std::vector<std::string> sums = recordedSums(state);
    if (!sums.empty() && platform::fileExists(state.originalNavaidFile())) {
        const std::string sum = platform::sha256OfFile(current);
        if (std::find(sums.begin(), sums.end(), sum) != sums.end()) return false;
    }
    platform::copyFileWithTime(current, state.originalNavaidFile());
    return true;
}

void recordWrittenNavaidFile(const ConversionState& state, const std::string& sum) {
    std::vector<std::string> sums = recordedSums(state);
    sums.erase(std::remove(sums.begin(), sums.end(), sum), sums.end());
    sums.insert(sums.begin(), sum);
    if (sums.size() > kSumsKept) sums.resize(kSumsKept);

    std::string text;
    for (const std::string& kept : sums) (text += kept) += kSumLineEnd;
    platform::ReplacingFile record(writtenNavaidRecord(state));
    record.write(text.data(), text.size());
    record.commit();
}

}  // namespace kolmar::data
