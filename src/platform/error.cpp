// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/error.h"

#include <system_error>
#include <utility>

namespace kolmar {

FileError::FileError(const std::string& message, std::string file, std::string reason, std::string summary)
    : Error(message), file_(std::move(file)), reason_(std::move(reason)),
      summary_(summary.empty() ? message : std::move(summary)) {}

std::string systemReason(int errnoValue) { return std::generic_category().message(errnoValue); }

std::string messageForDisplay(const std::string& message) {
    if (!message.empty() && message.back() == '.') return message;
    return message + '.';
}

}  // namespace kolmar
