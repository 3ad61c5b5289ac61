// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The identifiers of the window's resources (kolmar.rc) and controls.

#define IDD_LOGIN 100
#define IDC_LOGIN_DATABASE_CAPTION 101
#define IDC_LOGIN_DATABASE 102
#define IDC_LOGIN_USER_LABEL 103
#define IDC_LOGIN_USER 104
#define IDC_LOGIN_PASSWORD_LABEL 105
#define IDC_LOGIN_PASSWORD 106
