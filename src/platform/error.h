// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The exception types of the program. Errors are raised with the text the user sees; the
// front end shows it (with a full stop added unless it already ends with one).

#include <stdexcept>
#include <string>

namespace kolmar {

class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message) : std::runtime_error(message) {}
};

// A failure to read or write a file. Besides the message the program has always shown (which
// may name the file itself), it carries the file and the reason: the operating system's, or
// what is wrong with the file. The window shows them on a second line; the terminal program
// prints "PATH: summary: reason".
class FileError : public Error {
public:
    // `file` is the file-system name; `summary` is the message without the file name in it
    // (the message itself when it names none).
    FileError(const std::string& message, std::string file, std::string reason, std::string summary = {});

    const std::string& file() const { return file_; }
    const std::string& reason() const { return reason_; }
    const std::string& summary() const { return summary_; }

private:
    std::string file_;
    std::string reason_;
    std::string summary_;
};

// The operating system's text for an errno value ("Permission denied").
std::string systemReason(int errnoValue);

// The text as the error box shows it: a full stop is added unless the text ends with one.
std::string messageForDisplay(const std::string& message);

}  // namespace kolmar
