// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui-win32/texts.h"

#include <windows.h>

#include "platform/code_page.h"
#include "platform/error.h"
#include "platform/paths.h"
#include "platform/wide_path.h"

namespace kolmar::win32 {

namespace {

struct Translation {
    const char8_t* czech;
    const char8_t* english;
};

// Made from src/translations/kolmar_en.ts by cmake/translation_table.cmake.
constexpr Translation kEnglish[] = {
#include "english_texts.inc"
};

std::string_view bytes(std::u8string_view text) {
    return {reinterpret_cast<const char*>(text.data()), text.size()};
}

}  // namespace

bool czech() {
    static const bool isCzech = PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_CZECH;
    return isCzech;
}

std::wstring tr(std::u8string_view czechUtf8) {
    if (!czech())
        for (const Translation& translation : kEnglish)
            if (czechUtf8 == translation.czech) return platform::wideFromUtf8(bytes(translation.english));
    return platform::wideFromUtf8(bytes(czechUtf8));
}

std::wstring arg(std::wstring text, std::initializer_list<std::wstring> values) {
    int number = 1;
    for (const std::wstring& value : values) {
        const std::wstring marker = L"%" + std::to_wstring(number++);
        if (const size_t at = text.find(marker); at != std::wstring::npos) text.replace(at, marker.size(), value);
    }
    return text;
}

std::wstring fromAnsi(const std::string& text) { return platform::wideFromUtf8(platform::ansiToUtf8(text)); }

std::string toAnsi(const std::wstring& text) { return platform::utf8ToAnsi(platform::utf8FromWide(text)); }

std::wstring fromPath(const std::string& path) { return platform::wideFromUtf8(platform::pathToUtf8(path)); }

std::string toPath(const std::wstring& text) { return platform::pathFromUtf8(platform::utf8FromWide(text)); }

std::wstring formText(const std::string& text) {
    if (text.empty()) return {};
    const std::string utf8 = platform::programTextToUtf8(text);
    return tr(std::u8string_view(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

std::wstring errorBoxText(const std::exception& error) {
    std::wstring text = fromAnsi(messageForDisplay(error.what()));
    // The file's name and the reason are the file system's and the system's texts (UTF-8).
    if (const auto* fileError = dynamic_cast<const FileError*>(&error))
        text += L"\n" + platform::wideFromUtf8(messageForDisplay(fileError->file() + ": " + fileError->reason()));
    return text;
}

}  // namespace kolmar::win32
