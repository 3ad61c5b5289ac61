// SPDX-License-Identifier: GPL-3.0-or-later
// Windows: the registry of the local machine, and the user's local application data.
#include "platform/install_places.h"

#include <windows.h>
#include <shlobj.h>

#include "platform/code_page.h"
#include "platform/wide_path.h"

namespace kolmar::platform {

namespace {

constexpr wchar_t kFlightSimulator9Key[] = L"SOFTWARE\\Microsoft\\Microsoft Games\\Flight Simulator\\9.0";
constexpr wchar_t kFlightSimulator9Value[] = L"EXE Path";

// A text value of HKEY_LOCAL_MACHINE in one view of the registry (KEY_WOW64_32KEY or
// KEY_WOW64_64KEY), its environment variables expanded; empty when there is none.
std::wstring machineText(const wchar_t* key, const wchar_t* value, REGSAM view) {
    HKEY opened = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key, 0, KEY_QUERY_VALUE | view, &opened) != ERROR_SUCCESS) return {};
    std::wstring text;
    DWORD size = 0;
    // A REG_EXPAND_SZ value is expanded and returned as a REG_SZ one.
    constexpr DWORD kTexts = RRF_RT_REG_SZ;
    if (RegGetValueW(opened, nullptr, value, kTexts, nullptr, nullptr, &size) == ERROR_SUCCESS && size > 0) {
        text.resize(size / sizeof(wchar_t));
        if (RegGetValueW(opened, nullptr, value, kTexts, nullptr, text.data(), &size) == ERROR_SUCCESS)
            text.resize(size / sizeof(wchar_t));
        else
            text.clear();
    }
    RegCloseKey(opened);
    while (!text.empty() && text.back() == L'\0') text.pop_back();
    return text;
}

}  // namespace

std::string flightSimulator9Folder() {
    for (const REGSAM view : {KEY_WOW64_32KEY, KEY_WOW64_64KEY})
        if (const std::wstring folder = machineText(kFlightSimulator9Key, kFlightSimulator9Value, view); !folder.empty())
            return utf8ToAnsi(utf8FromWide(folder));
    return {};
}

std::string xplaneInstallListFolder() {
    PWSTR path = nullptr;
    std::string folder;
    if (SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &path) == S_OK) folder = utf8ToAnsi(utf8FromWide(path));
    CoTaskMemFree(path);
    return folder;
}

}  // namespace kolmar::platform
