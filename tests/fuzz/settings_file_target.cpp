// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target: the settings file kolmar.ini, read for the two folders as at start-up and for
// a key of another section. A file that cannot be read may raise the program's error.

#include <cstddef>
#include <cstdint>

#include "fuzz/scratch_file.h"
#include "platform/error.h"
#include "platform/ini_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const kolmar::fuzz::ScratchFile file("kolmar.ini");
    file.write(data, size);
    try {
        for (const char* key : {"CestaND", "CestaXP"}) {
            const std::string value = kolmar::platform::readIniString(file.path(), "Main", key, "default");
            if (value.size() > 2047) __builtin_trap();  // values are cut at 2047 characters
        }
        kolmar::platform::readIniString(file.path(), " Other ", " key ", "");
    } catch (const kolmar::Error&) {
    }
    return 0;
}
