#include "platform/ini_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

namespace kolmar::platform {

namespace {

// The profile functions hand back at most this many characters of a value.
constexpr std::size_t kMaxValueLength = 2047;

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimBlanks(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
    return true;
}

// A value in a matching pair of single or double quotation marks is given without them.
std::string_view withoutQuotes(std::string_view value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

std::string cut(std::string_view value) { return std::string(value.substr(0, kMaxValueLength)); }

// The whole file, or nothing when it cannot be read (missing, a folder, no permission).
std::optional<std::string> readWholeFile(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string text;
    char block[8192];
    for (;;) {
        ssize_t count = ::read(fd, block, sizeof block);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (count == 0) break;
        text.append(block, static_cast<std::size_t>(count));
    }
    ::close(fd);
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
    std::string& text = *file;
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);  // a UTF-8 byte-order mark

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
                inSection = !sectionSeen && equalIgnoringCase(trimBlanks(line.substr(1, close - 1)), wantedSection);
                if (inSection) sectionSeen = true;
                continue;
            }
        }
        if (!inSection) continue;
        std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        if (equalIgnoringCase(trimBlanks(line.substr(0, equals)), wantedKey))
            return cut(withoutQuotes(trimBlanks(line.substr(equals + 1))));
    }
    return fallback;
}

}  // namespace kolmar::platform
