// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/test_support.h"

#ifdef _WIN32
#include <stdlib.h>
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace kolmar::test {

namespace {

// The path when it can be read (a folder: listed), else an error naming it and the reason.
std::filesystem::path readable(const std::filesystem::path& path, const char* what) {
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (error || !std::filesystem::exists(status))
        throw std::runtime_error(std::string(what) + " " + path.string() + " is missing");
    if (std::filesystem::is_directory(status)) {
        std::filesystem::directory_iterator(path, error);
    } else if (std::ifstream(path, std::ios::binary)) {
    } else {
        error = std::error_code(errno, std::generic_category());
    }
    if (error) throw std::runtime_error(std::string(what) + " " + path.string() + " cannot be read: " + error.message());
    return path;
}

}  // namespace

std::filesystem::path fixture(const std::string& relative) {
    return readable(std::filesystem::path(KOLMAR_FIXTURES_DIR) / relative, "test fixture");
}

std::filesystem::path sourceFile(const std::string& relative) {
    return readable(std::filesystem::path(KOLMAR_SOURCE_DIR) / relative, "project file");
}

TempDir::TempDir(bool inMemory) {
    std::random_device device;
    std::vector<std::filesystem::path> bases;
    std::error_code error;
    if (inMemory && std::filesystem::is_directory("/dev/shm", error)) bases.push_back("/dev/shm");
    bases.push_back(std::filesystem::temp_directory_path());
    for (const auto& base : bases) {
        for (int attempt = 0; attempt < 100; ++attempt) {
            auto candidate = base / ("kolmar-test-" + std::to_string(device()));
            if (std::filesystem::create_directory(candidate, error)) {
                path_ = candidate;
                // Readable and enterable by everyone, so that tests may run code as "nobody".
                std::filesystem::permissions(path_, std::filesystem::perms::all);
                return;
            }
            if (error) break;  // the folder cannot be written: the next one
        }
    }
    throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string() + ": " + std::strerror(errno));
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot write " + path.string());
    out << bytes;
}

const NamedForm kSavedForms[6] = {
    {"CrAlone", SavedForm::CrAlone},          {"Utf8WithMark", SavedForm::Utf8WithMark},
    {"Utf16Little", SavedForm::Utf16Little},  {"Utf16LittleWithMark", SavedForm::Utf16LittleWithMark},
    {"Utf16Big", SavedForm::Utf16Big},        {"Utf16BigWithMark", SavedForm::Utf16BigWithMark},
};

std::string savedAs(const std::string& latin1, SavedForm form) {
    std::string bytes;
    const bool little = form == SavedForm::Utf16Little || form == SavedForm::Utf16LittleWithMark;
    switch (form) {
        case SavedForm::CrAlone:
            for (std::size_t i = 0; i < latin1.size(); ++i)
                if (latin1[i] == '\n') {
                    if (i == 0 || latin1[i - 1] != '\r') bytes += '\r';
                } else {
                    bytes += latin1[i];
                }
            return bytes;
        case SavedForm::Utf8WithMark:
            bytes = "\xEF\xBB\xBF";
            for (char c : latin1) {
                const auto code = static_cast<unsigned char>(c);
                if (code < 0x80) {
                    bytes += c;
                } else {
                    bytes += static_cast<char>(0xC0 | (code >> 6));
                    bytes += static_cast<char>(0x80 | (code & 0x3F));
                }
            }
            return bytes;
        case SavedForm::Utf16LittleWithMark:
            bytes = "\xFF\xFE";
            break;
        case SavedForm::Utf16BigWithMark:
            bytes = "\xFE\xFF";
            break;
        case SavedForm::Utf16Little:
        case SavedForm::Utf16Big:
            break;
    }
    for (char c : latin1) {
        bytes += little ? c : '\0';
        bytes += little ? '\0' : c;
    }
    return bytes;
}

std::vector<std::string> readCrlfLines(const std::filesystem::path& path) {
    std::string text = readFile(path);
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

#ifdef _WIN32

// Windows has no root who writes read-only files: the tests run as the user they are.
bool runningAsRoot() { return false; }

int runAsNobody(const std::string&) { throw std::runtime_error("there is no user nobody on Windows"); }

void giveToNobody(const std::filesystem::path&) {}

AsNobody::AsNobody() {}

AsNobody::~AsNobody() {}

ScopedVariable::ScopedVariable(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    ::_putenv_s(name, value ? value : "");  // an empty value removes the variable
}

ScopedVariable::~ScopedVariable() { ::_putenv_s(name_, old_ ? old_->c_str() : ""); }

#else

bool runningAsRoot() { return ::geteuid() == 0; }

int runAsNobody(const std::string& commandLine) {
    std::string command = "runuser -u nobody -- sh -c '" + commandLine + "'";
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void giveToNobody(const std::filesystem::path& path) {
    if (::geteuid() == 0 && ::chown(path.c_str(), 65534, 65534) != 0)
        throw std::runtime_error("cannot give " + path.string() + " to nobody");
}

AsNobody::AsNobody() {
    if (::geteuid() != 0) return;
    if (::setegid(65534) != 0) throw std::runtime_error("setegid(nobody) failed");
    if (::seteuid(65534) != 0) throw std::runtime_error("seteuid(nobody) failed");
    switched_ = true;
}

AsNobody::~AsNobody() {
    if (!switched_) return;
    if (::seteuid(0) != 0 || ::setegid(0) != 0) std::abort();
}

ScopedVariable::ScopedVariable(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) ::setenv(name, value, 1);
    else ::unsetenv(name);
}

ScopedVariable::~ScopedVariable() {
    if (old_) ::setenv(name_, old_->c_str(), 1);
    else ::unsetenv(name_);
}

#endif

}  // namespace kolmar::test
