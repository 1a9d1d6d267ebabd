; The installer of gen_quindle.dll: puts the plug-in into the Plugins folder of
; the player folder the user picks, with an uninstaller beside it and an entry
; in the list of installed programs. release/package.sh builds it and defines
; VERSION, PRODUCT, PUBLISHER, COPYRIGHT, STAGE (the files to pack), ICON,
; OUTFILE and, to sign the uninstaller and the installer, SIGN.
Unicode true
ManifestDPIAware true
RequestExecutionLevel admin
SetCompressor /SOLID lzma

!include MUI2.nsh
!include LogicLib.nsh

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\gen_quindle"
!define UNINSTALLER "gen_quindle_uninstall.exe"

!ifdef SIGN
  ; The uninstaller is signed before it is packed; the installer last.
  !uninstfinalize '"${SIGN}" "%1"' = 0
  !finalize '"${SIGN}" "%1"' = 0
!endif

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES\Winamp"
; An earlier install proposes its own folder.
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING

; The license asks for nothing: the page only shows it.
!define MUI_LICENSEPAGE_TEXT_BOTTOM "$(LicenseNote)"
!define MUI_LICENSEPAGE_BUTTON "$(^NextBtn)"
!insertmacro MUI_PAGE_LICENSE "${STAGE}/LICENSE.txt"
!define MUI_DIRECTORYPAGE_TEXT_TOP "$(FolderNote)"
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE LeavePlayerFolder
!insertmacro MUI_PAGE_DIRECTORY
; No finish page: its picture alone weighs 17 KB. The last page says what
; comes next.
!define MUI_INSTFILESPAGE_FINISHHEADER_SUBTEXT "$(FinishNote)"
!insertmacro MUI_PAGE_INSTFILES

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

; The pages speak the user's language when it is one of these, else English.
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "German"

LangString LicenseNote ${LANG_ENGLISH} "The plug-in is free software under this license. Press Next to go on."
LangString LicenseNote ${LANG_GERMAN} "Das Plug-in ist freie Software unter dieser Lizenz. Klicken Sie auf Weiter, um fortzufahren."
LangString FolderNote ${LANG_ENGLISH} "Setup copies ${PRODUCT} (gen_quindle.dll) into the player's Plugins folder. Choose the folder the player is installed in: the one that holds its Plugins folder."
LangString FolderNote ${LANG_GERMAN} "Setup kopiert ${PRODUCT} (gen_quindle.dll) in den Ordner Plugins des Players. Wählen Sie den Ordner, in dem der Player installiert ist: den Ordner, der seinen Ordner Plugins enthält."
LangString NoPluginsFolder ${LANG_ENGLISH} "$INSTDIR holds no Plugins folder: it is not the player's folder.$\r$\n$\r$\nChoose the folder the player is installed in."
LangString NoPluginsFolder ${LANG_GERMAN} "$INSTDIR enthält keinen Ordner Plugins und ist daher nicht der Ordner des Players.$\r$\n$\r$\nWählen Sie den Ordner, in dem der Player installiert ist."
LangString PluginInUse ${LANG_ENGLISH} "$INSTDIR\Plugins\gen_quindle.dll cannot be replaced: it is in use, most likely by the running player.$\r$\n$\r$\nClose the player, then press Retry."
LangString PluginInUse ${LANG_GERMAN} "$INSTDIR\Plugins\gen_quindle.dll kann nicht ersetzt werden: Die Datei ist in Gebrauch, wahrscheinlich durch den laufenden Player.$\r$\n$\r$\nBeenden Sie den Player und klicken Sie dann auf Wiederholen."
LangString FinishNote ${LANG_ENGLISH} "Start the player again to load the plug-in."
LangString FinishNote ${LANG_GERMAN} "Starten Sie den Player neu, um das Plug-in zu laden."
LangString un.PluginInUse ${LANG_ENGLISH} "$INSTDIR\gen_quindle.dll cannot be removed: it is in use, most likely by the running player.$\r$\n$\r$\nClose the player, then press Retry."
LangString un.PluginInUse ${LANG_GERMAN} "$INSTDIR\gen_quindle.dll kann nicht entfernt werden: Die Datei ist in Gebrauch, wahrscheinlich durch den laufenden Player.$\r$\n$\r$\nBeenden Sie den Player und klicken Sie dann auf Wiederholen."

VIProductVersion ${VERSION}
VIAddVersionKey /LANG=${LANG_ENGLISH} ProductName "${PRODUCT}"
VIAddVersionKey /LANG=${LANG_ENGLISH} ProductVersion "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} FileVersion "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} FileDescription "${PRODUCT} Setup"
VIAddVersionKey /LANG=${LANG_ENGLISH} CompanyName "${PUBLISHER}"
VIAddVersionKey /LANG=${LANG_ENGLISH} LegalCopyright "${COPYRIGHT}"

; The folder page lets go only of a player folder.
Function LeavePlayerFolder
  ${IfNot} ${FileExists} "$INSTDIR\Plugins\*.*"
    MessageBox MB_OK|MB_ICONEXCLAMATION "$(NoPluginsFolder)"
    Abort
  ${EndIf}
FunctionEnd

; The running player holds its plug-ins, and a held DLL cannot be deleted:
; deleting the old one first finds that before anything is written. (File
; alone skips a file it cannot write, and a silent run then reports success.)
; Silent runs give up here.
Function RemoveOldPlugin
  retry:
  ClearErrors
  Delete "$INSTDIR\Plugins\gen_quindle.dll"
  ${If} ${Errors}
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$(PluginInUse)" /SD IDCANCEL IDRETRY retry
    DetailPrint "$(PluginInUse)"
    Abort
  ${EndIf}
FunctionEnd

!macro AddFileSize path bytes
  FileOpen $R9 "${path}" r
  FileSeek $R9 0 END $R8
  FileClose $R9
  IntOp ${bytes} ${bytes} + $R8
!macroend

; One fixed key: a second install rewrites the same entry.
Function WriteProgramsEntry
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Plugins\gen_quindle.dll,0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Plugins\${UNINSTALLER}"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Plugins\${UNINSTALLER}" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  StrCpy $0 0
  !insertmacro AddFileSize "$INSTDIR\Plugins\gen_quindle.dll" $0
  !insertmacro AddFileSize "$INSTDIR\Plugins\${UNINSTALLER}" $0
  IntOp $0 $0 + 1023
  IntOp $0 $0 / 1024
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
FunctionEnd

Section
  ; Silent runs (/D=) come here without the folder page.
  ${IfNot} ${FileExists} "$INSTDIR\Plugins\*.*"
    MessageBox MB_OK|MB_ICONEXCLAMATION "$(NoPluginsFolder)" /SD IDOK
    DetailPrint "$(NoPluginsFolder)"
    Abort
  ${EndIf}
  SetOutPath "$INSTDIR\Plugins"
  Call RemoveOldPlugin
  ; File keeps the DLL's own time: the dialog shows it as the build date.
  File "${STAGE}/gen_quindle.dll"
  WriteUninstaller "$INSTDIR\Plugins\${UNINSTALLER}"
  Call WriteProgramsEntry
SectionEnd

; The uninstaller sits in the Plugins folder: $INSTDIR is that folder. It
; removes the DLL, itself and the entry, and nothing else: the user's
; settings (gen_quindle.ini) may lie in the same folder and stay.
Section Uninstall
  retry:
  ClearErrors
  Delete "$INSTDIR\gen_quindle.dll"
  ${If} ${Errors}
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$(un.PluginInUse)" /SD IDCANCEL IDRETRY retry
    DetailPrint "$(un.PluginInUse)"
    Abort
  ${EndIf}
  Delete "$INSTDIR\${UNINSTALLER}"
  ; The entry goes only while it is this copy's: an install into another
  ; player folder since then has taken it over.
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "UninstallString"
  ${If} $0 == '"$INSTDIR\${UNINSTALLER}"'
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
  ${EndIf}
SectionEnd
