; The firedemo installer for 64-bit Windows, made by scripts/windows.sh with
; Debian's makensis from the staged folder: the programs in Program Files,
; a Start menu entry with the icon, an uninstaller (also in Apps and
; Features), and .fdr recordings opening in firedemo's replay.
;   makensis -DSTAGE=FOLDER -DICON=FILE.ico -DFILELIST=FILE.nsh -DOUTFILE=SETUP.EXE installer.nsi
; (FILELIST: a Delete line for each file of the folder, for the uninstaller).
Target amd64-unicode  ; a 64-bit installer for the 64-bit programs
SetCompressor /SOLID lzma

!define VERSION "@PROJECT_VERSION@"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\firedemo"

Name "firedemo ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\firedemo"
InstallDirRegKey HKLM "Software\firedemo" "InstallDir"
RequestExecutionLevel admin
Icon "${ICON}"
UninstallIcon "${ICON}"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section "firedemo"
  SetOutPath "$INSTDIR"
  File "${STAGE}/*.*"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  WriteRegStr HKLM "Software\firedemo" "InstallDir" "$INSTDIR"

  ; Start menu, for every user.
  SetShellVarContext all
  CreateShortCut "$SMPROGRAMS\firedemo.lnk" "$INSTDIR\firedemo.exe" "" "$INSTDIR\firedemo.exe" 0

  ; A recording opens in the window's replay.
  WriteRegStr HKLM "Software\Classes\.fdr" "" "firedemo.recording"
  WriteRegStr HKLM "Software\Classes\firedemo.recording" "" "firedemo recording"
  WriteRegStr HKLM "Software\Classes\firedemo.recording\DefaultIcon" "" "$INSTDIR\firedemo.exe,0"
  WriteRegStr HKLM "Software\Classes\firedemo.recording\shell\open\command" "" '"$INSTDIR\firedemo.exe" --replay "%1"'
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'

  ; Apps and Features.
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "firedemo"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "firedemo maintainers"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\firedemo.exe,0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetShellVarContext all
  Delete "$SMPROGRAMS\firedemo.lnk"
  ; Only what the installer put there: files of the user's own stay.
  !include "${FILELIST}"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  ReadRegStr $0 HKLM "Software\Classes\.fdr" ""
  StrCmp $0 "firedemo.recording" 0 +2
    DeleteRegKey HKLM "Software\Classes\.fdr"
  DeleteRegKey HKLM "Software\Classes\firedemo.recording"
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  DeleteRegKey HKLM "Software\firedemo"
SectionEnd
