; The client's Windows installer: the program in its own folder under
; Program Files, a Start-menu entry, an uninstaller and its entry in the
; system's list of installed programs. Built by scripts/package-windows.sh:
;   makensis -DBITS=32|64 -DVERSION=x.y -DPROGRAM=path\jilanzhou.exe -DOUTFILE=setup.exe installer.nsi
; "/S" installs silently, "/D=folder" (last) chooses the folder.
; The 64-bit client's installer is a 64-bit program itself: it writes the
; 64-bit Program Files and registry without redirection.
!if ${BITS} == 64
  Target amd64-unicode
!else
  Unicode true
!endif
SetCompressor /SOLID lzma
RequestExecutionLevel admin
!include "MUI2.nsh"

!define NAME "霁蓝舟建站用户端"
!define KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Jilanzhou"

Name "${NAME}"
OutFile "${OUTFILE}"
!if ${BITS} == 64
  InstallDir "$PROGRAMFILES64\Jilanzhou"
!else
  InstallDir "$PROGRAMFILES32\Jilanzhou"
!endif
VIProductVersion "${VERSION}.0.0"
VIAddVersionKey /LANG=2052 "ProductName" "${NAME}"
VIAddVersionKey /LANG=2052 "FileDescription" "${NAME} 安装程序"
VIAddVersionKey /LANG=2052 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=2052 "CompanyName" "霁蓝舟"
VIAddVersionKey /LANG=2052 "LegalCopyright" "© 2026 霁蓝舟"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "SimpChinese"

Section
  SetShellVarContext all
  SetOutPath "$INSTDIR"
  File "/oname=jilanzhou.exe" "${PROGRAM}"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "$SMPROGRAMS\${NAME}.lnk" "$INSTDIR\jilanzhou.exe"
  WriteRegStr HKLM "${KEY}" "DisplayName" "${NAME}"
  WriteRegStr HKLM "${KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${KEY}" "Publisher" "霁蓝舟"
  WriteRegStr HKLM "${KEY}" "DisplayIcon" "$INSTDIR\jilanzhou.exe"
  WriteRegStr HKLM "${KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetShellVarContext all
  Delete "$SMPROGRAMS\${NAME}.lnk"
  Delete "$INSTDIR\jilanzhou.exe"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${KEY}"
SectionEnd
