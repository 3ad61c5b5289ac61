// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ini_file.h"

#include <cerrno>
#include <optional>

#include "platform/ascii_text.h"
#include "platform/code_page.h"
#include "platform/error.h"
#include "platform/paths.h"
#include "platform/regular_file.h"
#include "platform/unicode_text.h"

namespace kolmar::platform {

namespace {

// The profile functions hand back at most this many characters of a value.
constexpr std::size_t kMaxValueLength = 2047;


// A value in a matching pair of single or double quotation marks is given without them.
std::string_view withoutQuotes(std::string_view value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

// The first kMaxValueLength characters of a UTF-8 value.
std::string cut(std::string_view value) {
    std::size_t characters = 0;
    for (std::size_t i = 0; i < value.size(); ++i)
        if ((static_cast<unsigned char>(value[i]) & 0xC0) != 0x80 && ++characters > kMaxValueLength)
            return std::string(value.substr(0, i));
    return std::string(value);
}

// The file's text as UTF-8: a text in UTF-16 (with its mark, or recognised by its first
// bytes) or in UTF-8 (with its mark, or well-formed without one) as it is; any other in the
// ANSI code page, as the profile functions read it.
std::string utf8Text(std::string text) {
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) return text.substr(3);
    if (const std::optional<ByteOrder> order = utf16ByteOrder(text)) return utf8FromUtf16Bytes(text, *order);
    if (isAscii(text) || utf16FromUtf8(text)) return text;
    return ansiToUtf8(text);
}

// A settings file is a few lines; anything this large is not one.
constexpr std::size_t kMaxFileSize = 1 << 20;

[[noreturn]] void failReading(const std::string& path, const std::string& reason) {
    throw FileError("Cannot read the settings file " + pathText(path), path, reason, "Cannot read the settings file");
}

// The whole file, or nothing when it does not exist. Anything but a regular file of at most
// kMaxFileSize bytes that can be read is an error.
std::optional<std::string> readWholeFile(const std::string& path) {
    RegularFileReader in(path);
    if (in.missing()) return std::nullopt;
    if (in.fd() < 0) failReading(path, in.reason());
    const std::string tooLarge = "it is larger than " + std::to_string(kMaxFileSize >> 20) + " MiB";
    if (static_cast<std::size_t>(in.size()) > kMaxFileSize) failReading(path, tooLarge);
    std::string text;
    char block[8192];
    for (;;) {
        const ssize_t count = in.read(block, sizeof block);
        if (count < 0) failReading(path, systemReason(errno));
        if (count == 0) break;
        text.append(block, static_cast<std::size_t>(count));
        // The file may grow while it is read.
        if (text.size() > kMaxFileSize) failReading(path, tooLarge);
    }
    return text;
}

}  // namespace

std::string readIniString(const std::string& nativePath, std::string_view section, std::string_view key,
                          std::string_view defaultValue) {
    // Trailing blanks of the default are dropped, as the profile functions do.
    std::string fallback = cut(defaultValue);
    while (!fallback.empty() && isBlank(fallback.back())) fallback.pop_back();

    std::optional<std::string> file = readWholeFile(nativePath);
    if (!file) return fallback;
    const std::string text = utf8Text(std::move(*file));

    const std::string_view wantedSection = trimBlanks(section);
    const std::string_view wantedKey = trimBlanks(key);
    bool inSection = false;
    bool sectionSeen = false;
    std::string_view rest(text);
    while (!rest.empty()) {
        std::size_t newline = rest.find('\n');
        std::string_view line = rest.substr(0, newline);
        rest = newline == std::string_view::npos ? std::string_view() : rest.substr(newline + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        line = trimBlanks(line);
        if (line.empty()) continue;

        if (line.front() == '[') {
            std::size_t close = line.rfind(']');
            if (close != std::string_view::npos) {
                // Only the first section of a name counts.
                if (inSection) return fallback;
                inSection = !sectionSeen && equalsIgnoringCase(trimBlanks(line.substr(1, close - 1)), wantedSection);
                if (inSection) sectionSeen = true;
                continue;
            }
        }
        if (!inSection) continue;
        std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        if (equalsIgnoringCase(trimBlanks(line.substr(0, equals)), wantedKey))
            return cut(withoutQuotes(trimBlanks(line.substr(equals + 1))));
    }
    return fallback;
}

}  // namespace kolmar::platform
