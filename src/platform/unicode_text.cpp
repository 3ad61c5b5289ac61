#include "platform/unicode_text.h"

#include <unicode/ustring.h>

#include <cassert>

namespace kolmar::platform {

std::optional<std::u16string> utf16FromUtf8(std::string_view utf8) {
    // A UTF-8 text never has more UTF-16 code units than bytes.
    std::u16string units(utf8.size(), u'\0');
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8(reinterpret_cast<UChar*>(units.data()), static_cast<int32_t>(units.size()), &length, utf8.data(),
                  static_cast<int32_t>(utf8.size()), &status);
    if (U_FAILURE(status)) return std::nullopt;
    assert(length >= 0 && static_cast<std::size_t>(length) <= units.size());
    units.resize(static_cast<std::size_t>(length));
    return units;
}

std::string utf8FromUtf16(std::u16string_view units, char32_t substitute) {
    // At most three bytes per code unit (a pair of surrogates gives four bytes for two).
    std::string utf8(units.size() * 3, '\0');
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strToUTF8WithSub(utf8.data(), static_cast<int32_t>(utf8.size()), &length,
                       reinterpret_cast<const UChar*>(units.data()), static_cast<int32_t>(units.size()),
                       static_cast<UChar32>(substitute), nullptr, &status);
    assert(U_SUCCESS(status) && length >= 0 && static_cast<std::size_t>(length) <= utf8.size());
    utf8.resize(static_cast<std::size_t>(length));
    return utf8;
}

}  // namespace kolmar::platform
