#pragma once
// Copy of a file in blocks of 8192 bytes, giving the copy the source's last-write time in
// steps of two seconds. The target's folder is created when missing; an existing target is
// overwritten. Failures raise kolmar::Error with "Cannot open file %s", "Cannot create file
// %s", "Stream read error" or "Stream write error" (the file name as given).

#include <string>

namespace kolmar::platform {

void copyFileWithTime(const std::string& sourceAnsi, const std::string& targetAnsi);

}  // namespace kolmar::platform
