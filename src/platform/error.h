#pragma once
// The one exception type of the program. Errors are raised with the text the user sees;
// the front end shows it (with a full stop added unless it already ends with one).

#include <stdexcept>
#include <string>

namespace kolmar {

class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message) : std::runtime_error(message) {}
};

// The text as the error box shows it: a full stop is added unless the text ends with one.
std::string messageForDisplay(const std::string& message);

}  // namespace kolmar
