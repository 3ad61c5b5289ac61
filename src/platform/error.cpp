#include "platform/error.h"

namespace kolmar {

std::string messageForDisplay(const std::string& message) {
    if (!message.empty() && message.back() == '.') return message;
    return message + '.';
}

}  // namespace kolmar
