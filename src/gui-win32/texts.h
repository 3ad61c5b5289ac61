// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Windows window's texts: written in Czech, the program's own language, and shown in
// English when the user's language of the Windows interface is not Czech, from the same
// translation file as the Qt window's (compiled into a table at build time).

#include <exception>
#include <initializer_list>
#include <string>
#include <string_view>

namespace kolmar::win32 {

// True when the window shows its Czech texts (the user's interface language is Czech).
bool czech();

// The window's text `czechUtf8` in the window's language.
std::wstring tr(std::u8string_view czechUtf8);
// `text` with %1, %2 ... replaced by `values`, in order.
std::wstring arg(std::wstring text, std::initializer_list<std::wstring> values);

// A text in the ANSI code page (database texts, error messages).
std::wstring fromAnsi(const std::string& text);
std::string toAnsi(const std::wstring& text);
// A path, in the file system's spelling, and back.
std::wstring fromPath(const std::string& path);
std::string toPath(const std::wstring& text);
// A caption or prompt of the form (Windows-1250 Czech) in the window's language.
std::wstring formText(const std::string& text);

// The text of the error box for an error: its message with a full stop and, when it is a
// file's failure, a second line with the file and the reason.
std::wstring errorBoxText(const std::exception& error);

}  // namespace kolmar::win32
