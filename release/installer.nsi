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
; The closing backslash keeps Browse from appending "\Winamp" to the folder
; the user picks: the plug-in goes into a player folder that is already there.
InstallDir "$PROGRAMFILES\Winamp\"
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

; The page names the two files it removes: the folder it shows is the
; player's whole Plugins folder, which stays.
!define MUI_UNCONFIRMPAGE_TEXT_TOP "$(un.RemovesNote)"
!define MUI_UNCONFIRMPAGE_TEXT_LOCATION "$(un.RemovesFrom)"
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
LangString FolderSwitchUnreadable ${LANG_ENGLISH} "The folder on the command line cannot be used: /D=$R9$\r$\n$\r$\nGive the player's full folder path last, for example /D=C:\Program Files\Winamp (with or without quotes around the folder)."
LangString FolderSwitchUnreadable ${LANG_GERMAN} "Der Ordner in der Befehlszeile kann nicht verwendet werden: /D=$R9$\r$\n$\r$\nGeben Sie zuletzt den vollständigen Pfad des Player-Ordners an, zum Beispiel /D=C:\Program Files\Winamp (mit oder ohne Anführungszeichen um den Ordner)."
LangString un.RemovesNote ${LANG_ENGLISH} "Uninstalling removes ${PRODUCT} from the player: the two files gen_quindle.dll and gen_quindle_uninstall.exe (this uninstaller) in the Plugins folder below. The folder itself, your settings (gen_quindle.ini) and every other file in it stay. Close the player first."
LangString un.RemovesNote ${LANG_GERMAN} "Die Deinstallation entfernt ${PRODUCT} aus dem Player: die beiden Dateien gen_quindle.dll und gen_quindle_uninstall.exe (dieses Programm) im unten genannten Ordner Plugins. Der Ordner selbst, Ihre Einstellungen (gen_quindle.ini) und alle anderen Dateien darin bleiben erhalten. Beenden Sie zuerst den Player."
LangString un.RemovesFrom ${LANG_ENGLISH} "Folder:"
LangString un.RemovesFrom ${LANG_GERMAN} "Ordner:"
LangString un.PluginInUse ${LANG_ENGLISH} "$INSTDIR\gen_quindle.dll cannot be removed: it is in use, most likely by the running player.$\r$\n$\r$\nClose the player, then press Retry."
LangString un.PluginInUse ${LANG_GERMAN} "$INSTDIR\gen_quindle.dll kann nicht entfernt werden: Die Datei ist in Gebrauch, wahrscheinlich durch den laufenden Player.$\r$\n$\r$\nBeenden Sie den Player und klicken Sie dann auf Wiederholen."

VIProductVersion ${VERSION}
VIAddVersionKey /LANG=${LANG_ENGLISH} ProductName "${PRODUCT}"
VIAddVersionKey /LANG=${LANG_ENGLISH} ProductVersion "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} FileVersion "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} FileDescription "${PRODUCT} Setup"
VIAddVersionKey /LANG=${LANG_ENGLISH} CompanyName "${PUBLISHER}"
VIAddVersionKey /LANG=${LANG_ENGLISH} LegalCopyright "${COPYRIGHT}"

; The installer system takes a folder from /D= only unquoted and goes on with
; its proposed folder otherwise, silently. The installer reads the switch from
; its own command line instead: /D=FOLDER, /D="FOLDER" and "/D=FOLDER" (as
; most tools quote an argument with spaces) give FOLDER, in any case of the
; letter. A value that is none of these, or no full path, ends the run with
; exit code 2 before anything is written.
Function .onInit
  System::Call 'kernel32::GetCommandLineW() t .r0'
  StrLen $1 $0
  ; $2: past the program's own name, quoted or not.
  StrCpy $3 $0 1
  ${If} $3 == '"'
    StrCpy $2 1
    ${Do}
      ${IfThen} $2 >= $1 ${|} ${ExitDo} ${|}
      StrCpy $3 $0 1 $2
      IntOp $2 $2 + 1
      ${IfThen} $3 == '"' ${|} ${ExitDo} ${|}
    ${Loop}
  ${Else}
    StrCpy $2 0
    ${Do}
      ${IfThen} $2 >= $1 ${|} ${ExitDo} ${|}
      StrCpy $3 $0 1 $2
      ${IfThen} $3 == " " ${|} ${ExitDo} ${|}
      IntOp $2 $2 + 1
    ${Loop}
  ${EndIf}
  ; $4: where the folder begins; $5: 1 when the whole switch is quoted.
  StrCpy $4 -1
  ${Do}
    ${IfThen} $2 >= $1 ${|} ${ExitDo} ${|}
    StrCpy $3 $0 4 $2
    ${If} $3 == " /D="
      IntOp $4 $2 + 4
      StrCpy $5 0
      ${ExitDo}
    ${EndIf}
    StrCpy $3 $0 5 $2
    ${If} $3 == ' "/D='
      IntOp $4 $2 + 5
      StrCpy $5 1
      ${ExitDo}
    ${EndIf}
    IntOp $2 $2 + 1
  ${Loop}
  ${IfThen} $4 < 0 ${|} Return ${|}

  ; The rest of the line is the folder (the switch comes last).
  StrCpy $R9 $0 "" $4
  Push $R9
  Call TrimTrailingBlanks
  Pop $R9
  StrCpy $6 $R9
  StrCpy $3 $6 1
  ${If} $5 == 1
  ${OrIf} $3 == '"'
    ; A quoted folder: the quote closes at the end of the line.
    ${IfThen} $5 == 0 ${|} StrCpy $6 $6 "" 1 ${|}
    StrCpy $3 $6 1 -1
    ${IfThen} $3 != '"' ${|} Goto unreadable ${|}
    StrCpy $6 $6 -1
  ${EndIf}
  ; No other quote, and a full path: a drive's (X:\) or a share's (\\).
  StrLen $7 $6
  StrCpy $2 0
  ${Do}
    ${IfThen} $2 >= $7 ${|} ${ExitDo} ${|}
    StrCpy $3 $6 1 $2
    ${IfThen} $3 == '"' ${|} Goto unreadable ${|}
    IntOp $2 $2 + 1
  ${Loop}
  StrCpy $3 $6 2 1
  StrCpy $8 $6 2
  ${IfNot} $3 == ":\"
  ${AndIfNot} $3 == ":/"
  ${AndIfNot} $8 == "\\"
    Goto unreadable
  ${EndIf}
  ; Closing backslashes go, as the installer system drops them, but a
  ; drive's own (C:\).
  ${Do}
    StrLen $7 $6
    ${IfThen} $7 <= 3 ${|} ${ExitDo} ${|}
    StrCpy $3 $6 1 -1
    ${IfThen} $3 != "\" ${|} ${ExitDo} ${|}
    StrCpy $6 $6 -1
  ${Loop}
  StrCpy $INSTDIR $6
  Return

  unreadable:
  MessageBox MB_OK|MB_ICONEXCLAMATION "$(FolderSwitchUnreadable)" /SD IDOK
  SetErrorLevel 2
  Abort
FunctionEnd

; Takes a text from the stack and puts it back without its closing blanks.
Function TrimTrailingBlanks
  Exch $0
  Push $1
  ${Do}
    StrCpy $1 $0 1 -1
    ${IfThen} $1 != " " ${|} ${ExitDo} ${|}
    StrCpy $0 $0 -1
  ${Loop}
  Pop $1
  Exch $0
FunctionEnd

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
  Call WriteQuietUninstallCommand
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  StrCpy $0 0
  !insertmacro AddFileSize "$INSTDIR\Plugins\gen_quindle.dll" $0
  !insertmacro AddFileSize "$INSTDIR\Plugins\${UNINSTALLER}" $0
  IntOp $0 $0 + 1023
  IntOp $0 $0 / 1024
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
FunctionEnd

; The uninstaller alone (uninstall.exe /S) starts a copy of itself in the
; temporary folder and returns at once, with 0 whatever the copy then does.
; The quiet command waits and tells: it runs the uninstaller in place (_?=),
; so that its exit code is the outcome (0 removed, 2 the DLL is held and
; nothing was removed), and then deletes the uninstaller, which cannot delete
; itself while it runs. _?= takes the rest of the line unquoted, so & and ^,
; the command prompt's own characters that a folder name can hold, get a ^
; before them there.
Function WriteQuietUninstallCommand
  StrCpy $0 "$INSTDIR\Plugins"
  StrCpy $1 ""
  StrLen $2 $0
  StrCpy $3 0
  ${Do}
    ${IfThen} $3 >= $2 ${|} ${ExitDo} ${|}
    StrCpy $4 $0 1 $3
    ${If} $4 == "^"
    ${OrIf} $4 == "&"
      StrCpy $1 "$1^"
    ${EndIf}
    StrCpy $1 "$1$4"
    IntOp $3 $3 + 1
  ${Loop}
  StrCpy $5 "$INSTDIR\Plugins\${UNINSTALLER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" \
    '"$SYSDIR\cmd.exe" /d /c start "" /wait "$5" /S _?=$1& if not errorlevel 1 del "$5"'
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
