; The Windows installer of Orvan, built on Debian by tools/make-windows-installer
; with makensis. It installs what `cmake --install` of the win32 build puts
; into a folder (the two programs, the documentation, the examples and the
; editor files), makes OrvanWNT the program that opens .vok files, points the
; text window's saved search path (VOKPATH) at the examples, and registers an
; uninstaller that takes all of it away again.
;
; Defines given by the tool: VERSION, OUTFILE, and FILES and UNFILES, the
; generated lists of what to install and what to delete.
Unicode true
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!define SETTINGS_KEY "SOFTWARE\Halvek\OrvanWNT"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Orvan"
!define FILE_CLASS "Orvan.VokScript"

Name "Orvan ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES\Orvan"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section "Orvan"
    SetShellVarContext all
    !include "${FILES}"
    SetOutPath "$INSTDIR"
    WriteUninstaller "$INSTDIR\Uninstall.exe"

    ; The text window searches its saved path for scripts named without one.
    WriteRegStr HKLM "${SETTINGS_KEY}" "VOKPATH" "$INSTDIR\examples"

    WriteRegStr HKCR ".vok" "" "${FILE_CLASS}"
    WriteRegStr HKCR "${FILE_CLASS}" "" "Vok script"
    WriteRegStr HKCR "${FILE_CLASS}\DefaultIcon" "" "$INSTDIR\OrvanWNT.exe,0"
    WriteRegStr HKCR "${FILE_CLASS}\shell\open\command" "" '"$INSTDIR\OrvanWNT.exe" "%1" %*'

    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Orvan ${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Halvek"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
    SetShellVarContext all
    ; Only what the installer put there: never the whole folder, which the
    ; user may have chosen to share with other files.
    !include "${UNFILES}"
    Delete "$INSTDIR\Uninstall.exe"
    RMDir "$INSTDIR"

    ; The program's saved settings go with it; the maker's key only if empty.
    DeleteRegKey HKLM "${SETTINGS_KEY}"
    DeleteRegKey /ifempty HKLM "SOFTWARE\Halvek"

    ; .vok is left alone if another program has taken it over since.
    ReadRegStr $0 HKCR ".vok" ""
    StrCmp $0 "${FILE_CLASS}" 0 +2
        DeleteRegKey HKCR ".vok"
    DeleteRegKey HKCR "${FILE_CLASS}"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
