// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui-win32/login_dialog.h"

#include "gui-win32/resource.h"
#include "gui-win32/texts.h"

namespace kolmar::win32 {

namespace {

constexpr int kMaxLoginLength = 31;

struct LoginRequest {
    std::wstring database;
    jet::Login login;
};

std::wstring controlText(HWND dialog, int id) {
    wchar_t text[kMaxLoginLength + 1] = {};
    GetDlgItemTextW(dialog, id, text, kMaxLoginLength + 1);
    return text;
}

INT_PTR CALLBACK loginProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        const auto* request = reinterpret_cast<LoginRequest*>(lParam);
        SetWindowTextW(dialog, tr(u8"Přihlášení k databázi").c_str());
        SetDlgItemTextW(dialog, IDC_LOGIN_DATABASE_CAPTION, tr(u8"Databáze:").c_str());
        SetDlgItemTextW(dialog, IDC_LOGIN_DATABASE, request->database.c_str());
        SetDlgItemTextW(dialog, IDC_LOGIN_USER_LABEL, tr(u8"&Jméno:").c_str());
        SetDlgItemTextW(dialog, IDC_LOGIN_PASSWORD_LABEL, tr(u8"&Heslo:").c_str());
        SetDlgItemTextW(dialog, IDOK, tr(u8"&OK").c_str());
        SetDlgItemTextW(dialog, IDCANCEL, tr(u8"Zrušit").c_str());
        SendDlgItemMessageW(dialog, IDC_LOGIN_USER, EM_LIMITTEXT, kMaxLoginLength, 0);
        SendDlgItemMessageW(dialog, IDC_LOGIN_PASSWORD, EM_LIMITTEXT, kMaxLoginLength, 0);
        SetFocus(GetDlgItem(dialog, IDC_LOGIN_USER));
        return FALSE;  // the focus is set
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            auto* request = reinterpret_cast<LoginRequest*>(GetWindowLongPtrW(dialog, DWLP_USER));
            request->login = {toAnsi(controlText(dialog, IDC_LOGIN_USER)), toAnsi(controlText(dialog, IDC_LOGIN_PASSWORD))};
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {  // Esc as well
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        break;
    }
    return FALSE;
}

}  // namespace

std::optional<jet::Login> askLogin(HWND owner, const std::string& connectionName) {
    LoginRequest request{fromAnsi(connectionName), {}};
    const INT_PTR result = DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_LOGIN), owner,
                                           loginProcedure, reinterpret_cast<LPARAM>(&request));
    if (result != IDOK) return std::nullopt;
    return request.login;
}

}  // namespace kolmar::win32
