; SPDX-License-Identifier: GPL-3.0-or-later
; The installer of kolmar for Windows, made by dist/windows/make-packages:
;   makensis /DVERSION=0.1.0 /DSTAGE=FOLDER /DOUTFILE=kolmar-setup-0.1.0.exe kolmar.nsi
; STAGE holds the files installed (the programs, README.txt, LICENSE.txt and licences\); kolmar.exe,
; the window, is installed when it is there.
;
; The installation is the user's own, in %LOCALAPPDATA%\Programs\kolmar, as Windows installs
; per-user programs: it needs no administrator, kolmar's settings and the copies of X-Plane's
; files it keeps are the user's too (%APPDATA%\kolmar, %LOCALAPPDATA%\kolmar), and the program
; runs "as invoker" either way. The uninstaller is listed among the user's programs.
; A 64-bit installer for the 64-bit programs (and for Wine without its 32-bit part).
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true

!include MUI2.nsh
!include FileFunc.nsh
!include LogicLib.nsh

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\kolmar"

Name "kolmar ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\kolmar"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "kolmar ${VERSION}"
VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=0 "ProductName" "kolmar"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileDescription" "kolmar ${VERSION} setup: FS Wilco navigation data for X-Plane"
VIAddVersionKey /LANG=0 "LegalCopyright" "GNU General Public License, version 3 or later"

!define MUI_ABORTWARNING
!insertmacro MUI_PAGE_LICENSE "${STAGE}/LICENSE.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\README.txt"
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
; English first: the language of a system whose language is neither.
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "Czech"

Section
  SetOutPath "$INSTDIR"
  File "${STAGE}/kolmar-cli.exe"
  File "${STAGE}/kolmar-mkdb.exe"
  File "${STAGE}/README.txt"
  File "${STAGE}/LICENSE.txt"
  SetOutPath "$INSTDIR\licences"
  File "${STAGE}/licences/jackcess-LICENSE.txt"
  File "${STAGE}/licences/jackcess-README.txt"
  File "${STAGE}/licences/sqlite-LICENSE.txt"
  File "${STAGE}/licences/mingw-w64-runtime.txt"
  ; The shortcut starts in the program's folder (the output folder).
  SetOutPath "$INSTDIR"
!if /FileExists "${STAGE}/kolmar.exe"
  File "${STAGE}/kolmar.exe"
  CreateShortcut "$SMPROGRAMS\kolmar.lnk" "$INSTDIR\kolmar.exe"
!else
  ; Without the window, a console in the program's folder that shows kolmar-cli's help;
  ; typing kolmar-cli there starts a conversion.
  CreateShortcut "$SMPROGRAMS\kolmar.lnk" "$SYSDIR\cmd.exe" "/K kolmar-cli.exe --help" \
    "$INSTDIR\kolmar-cli.exe" 0 SW_SHOWNORMAL "" "kolmar-cli: FS Wilco navigation data for X-Plane"
!endif

  WriteUninstaller "$INSTDIR\uninstall.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "kolmar ${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\kolmar-cli.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

; Removes the files installed, one by one, and the folders when nothing else is left in them:
; a kolmar.ini the user put beside the programs (a portable copy's settings and the copies of
; X-Plane's files kept with it) stays, and so does the folder then.
Section "Uninstall"
  Delete "$SMPROGRAMS\kolmar.lnk"
  Delete "$INSTDIR\kolmar-cli.exe"
  Delete "$INSTDIR\kolmar-mkdb.exe"
!if /FileExists "${STAGE}/kolmar.exe"
  Delete "$INSTDIR\kolmar.exe"
!endif
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\licences\jackcess-LICENSE.txt"
  Delete "$INSTDIR\licences\jackcess-README.txt"
  Delete "$INSTDIR\licences\sqlite-LICENSE.txt"
  Delete "$INSTDIR\licences\mingw-w64-runtime.txt"
  RMDir "$INSTDIR\licences"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  ; The folder of the user's programs, when the installation made it and nothing else is in it.
  ${If} "$INSTDIR" == "$LOCALAPPDATA\Programs\kolmar"
    RMDir "$LOCALAPPDATA\Programs"
  ${EndIf}
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
