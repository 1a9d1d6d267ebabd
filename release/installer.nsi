; The installer of gen_quindle.dll: puts the plug-in into the Plugins folder of
; the player folder the user picks, with an uninstaller beside it, the helper
; of its quiet uninstall in the Windows folder and an entry of its own in the
; list of installed programs. release/package.sh builds it and defines
; VERSION, PRODUCT, PUBLISHER, COPYRIGHT, STAGE (the files to pack), HELPER
; (uninstall_helper.exe), UNINSTALLER_KB (the uninstaller's size),
; UNINSTALLER_SIZE_FILE (where the uninstaller's size is written), ICON,
; OUTFILE and, to sign the uninstaller and the installer, SIGN.
Unicode true
ManifestDPIAware true
RequestExecutionLevel admin
SetCompressor /SOLID lzma
; A file that cannot be written gets Retry and Cancel: skipping it would end
; on "Installation Complete" without the plug-in.
AllowSkipFiles off

!include MUI2.nsh
!include LogicLib.nsh

!define UNINSTALL_LIST "Software\Microsoft\Windows\CurrentVersion\Uninstall"
; The entry of the first player folder; each further one gets a number:
; gen_quindle_2, gen_quindle_3...
!define ENTRY_NAME "gen_quindle"
!define UNINSTALLER "gen_quindle_uninstall.exe"
!define HELPER_NAME "uninstall_helper.exe"

!ifdef SIGN
  ; The uninstaller is signed before it is packed; the installer last.
  !uninstfinalize '"${SIGN}" "%1"' = 0
  !finalize '"${SIGN}" "%1"' = 0
!endif
; The uninstaller as packed, signed or not: its size is part of the space
; the install takes.
!uninstfinalize 'stat -c %s "%1" >"${UNINSTALLER_SIZE_FILE}"' = 0

Name "${PRODUCT}"
OutFile "${OUTFILE}"
; The closing backslash keeps Browse from appending "\Winamp" to the folder
; the user picks: the plug-in goes into a player folder that is already there.
; A 32-bit installer's $PROGRAMFILES is "Program Files (x86)" on 64-bit
; Windows, where the 32-bit player lives.
InstallDir "$PROGRAMFILES\Winamp\"
; An earlier install proposes its own folder.
InstallDirRegKey HKLM "${UNINSTALL_LIST}\${ENTRY_NAME}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION}"

; The key of this player folder's entry (ChooseEntry, un.FindEntryOf).
Var EntryKey

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING

; The license asks for nothing: the page only shows it.
!define MUI_LICENSEPAGE_TEXT_BOTTOM "$(LicenseNote)"
!define MUI_LICENSEPAGE_BUTTON "$(^NextBtn)"
!insertmacro MUI_PAGE_LICENSE "${STAGE}/LICENSE.txt"
; The folder asked for is the player's, not one to install into.
!define MUI_PAGE_HEADER_TEXT "$(FolderTitle)"
!define MUI_PAGE_HEADER_SUBTEXT "$(FolderSubtitle)"
!define MUI_DIRECTORYPAGE_TEXT_TOP "$(FolderNote)"
!define MUI_DIRECTORYPAGE_TEXT_DESTINATION "$(FolderBox)"
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE LeavePlayerFolder
!insertmacro MUI_PAGE_DIRECTORY
; No finish page: its picture alone weighs 17 KB. The last page says what
; comes next.
!define MUI_INSTFILESPAGE_FINISHHEADER_SUBTEXT "$(FinishNote)"
!insertmacro MUI_PAGE_INSTFILES

; The page names the files it removes: the folder it shows is the player's
; whole Plugins folder, which stays.
!define MUI_UNCONFIRMPAGE_TEXT_TOP "$(un.RemovesNote)"
!define MUI_UNCONFIRMPAGE_TEXT_LOCATION "$(un.RemovesFrom)"
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

; The pages speak the user's language when it is one of these, else English.
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "German"

; One word for a folder in each language: folder, Ordner (the German texts of
; the installer system say Verzeichnis).
LangString LicenseNote ${LANG_ENGLISH} "The plug-in is free software under this license. Press Next to go on."
LangString LicenseNote ${LANG_GERMAN} "Das Plug-in ist freie Software unter dieser Lizenz. Klicken Sie auf Weiter, um fortzufahren."
LangString FolderTitle ${LANG_ENGLISH} "Choose the Player's Folder"
LangString FolderTitle ${LANG_GERMAN} "Ordner des Players wählen"
LangString FolderSubtitle ${LANG_ENGLISH} "Choose the folder the player is installed in: the one that holds its Plugins folder."
LangString FolderSubtitle ${LANG_GERMAN} "Wählen Sie den Ordner, in dem der Player installiert ist: den Ordner, der seinen Ordner Plugins enthält."
LangString FolderNote ${LANG_ENGLISH} "Setup copies ${PRODUCT} (gen_quindle.dll) into the player's Plugins folder. Choose the player's folder below: the one that holds its Plugins folder, not Plugins itself."
LangString FolderNote ${LANG_GERMAN} "Setup kopiert ${PRODUCT} (gen_quindle.dll) in den Ordner Plugins des Players. Wählen Sie unten den Ordner des Players: den Ordner, der seinen Ordner Plugins enthält, nicht Plugins selbst."
LangString FolderBox ${LANG_ENGLISH} "Player's folder"
LangString FolderBox ${LANG_GERMAN} "Ordner des Players"
LangString ^DirBrowseText ${LANG_ENGLISH} "Select the player's folder, the one that holds its Plugins folder:"
LangString ^DirBrowseText ${LANG_GERMAN} "Wählen Sie den Ordner des Players, der seinen Ordner Plugins enthält:"
LangString ^OutputFolder ${LANG_ENGLISH} "Output folder: "
LangString ^OutputFolder ${LANG_GERMAN} "Zielordner: "
LangString FolderMissing ${LANG_ENGLISH} "$INSTDIR does not exist.$\r$\n$\r$\nChoose the folder the player is installed in."
LangString FolderMissing ${LANG_GERMAN} "$INSTDIR ist nicht vorhanden.$\r$\n$\r$\nWählen Sie den Ordner, in dem der Player installiert ist."
LangString NoPluginsFolder ${LANG_ENGLISH} "$INSTDIR holds no Plugins folder: it is not the player's folder.$\r$\n$\r$\nChoose the folder the player is installed in."
LangString NoPluginsFolder ${LANG_GERMAN} "$INSTDIR enthält keinen Ordner Plugins und ist daher nicht der Ordner des Players.$\r$\n$\r$\nWählen Sie den Ordner, in dem der Player installiert ist."
LangString FolderIsPlugins ${LANG_ENGLISH} "$INSTDIR is the Plugins folder itself.$\r$\n$\r$\nChoose the player's folder, the one that holds it: $R7"
LangString FolderIsPlugins ${LANG_GERMAN} "$INSTDIR ist der Ordner Plugins selbst.$\r$\n$\r$\nWählen Sie den Ordner des Players, der ihn enthält: $R7"
LangString FolderIsDrive ${LANG_ENGLISH} "$INSTDIR is a whole drive, not the player's folder.$\r$\n$\r$\nChoose the folder the player is installed in."
LangString FolderIsDrive ${LANG_GERMAN} "$INSTDIR ist ein ganzes Laufwerk und nicht der Ordner des Players.$\r$\n$\r$\nWählen Sie den Ordner, in dem der Player installiert ist."
LangString CannotWrite ${LANG_ENGLISH} "Setup cannot write into the folder $R7: it is read-only, or you may not change it.$\r$\n$\r$\nNothing has been changed. Press Retry to try again, or Cancel to stop."
LangString CannotWrite ${LANG_GERMAN} "Setup kann nicht in den Ordner $R7 schreiben: Er ist schreibgeschützt, oder Sie dürfen ihn nicht ändern.$\r$\n$\r$\nEs wurde nichts geändert. Klicken Sie auf Wiederholen, um es erneut zu versuchen, oder auf Abbrechen, um aufzuhören."
LangString CannotReplace ${LANG_ENGLISH} "Setup cannot replace $R7."
LangString CannotReplace ${LANG_GERMAN} "Setup kann $R7 nicht ersetzen."
LangString PluginInUse ${LANG_ENGLISH} "$INSTDIR\Plugins\gen_quindle.dll cannot be replaced: it is in use, most likely by the running player.$\r$\n$\r$\nClose the player, then press Retry."
LangString PluginInUse ${LANG_GERMAN} "$INSTDIR\Plugins\gen_quindle.dll kann nicht ersetzt werden: Die Datei ist in Gebrauch, wahrscheinlich durch den laufenden Player.$\r$\n$\r$\nBeenden Sie den Player und klicken Sie dann auf Wiederholen."
LangString FinishNote ${LANG_ENGLISH} "Start the player again to load the plug-in."
LangString FinishNote ${LANG_GERMAN} "Starten Sie den Player neu, um das Plug-in zu laden."
LangString FolderSwitchUnreadable ${LANG_ENGLISH} "The folder on the command line cannot be used: /D=$R9$\r$\n$\r$\nGive the player's full folder path last, for example /D=C:\Program Files\Winamp (with or without quotes around the folder)."
LangString FolderSwitchUnreadable ${LANG_GERMAN} "Der Ordner in der Befehlszeile kann nicht verwendet werden: /D=$R9$\r$\n$\r$\nGeben Sie zuletzt den vollständigen Pfad des Player-Ordners an, zum Beispiel /D=C:\Program Files\Winamp (mit oder ohne Anführungszeichen um den Ordner)."
LangString un.RemovesNote ${LANG_ENGLISH} "Uninstalling removes ${PRODUCT} from the player: the two files gen_quindle.dll and gen_quindle_uninstall.exe (this uninstaller) in the Plugins folder below, and the helper of its quiet uninstall in the Windows folder. The Plugins folder itself, your settings (gen_quindle.ini) and every other file in it stay. Close the player first."
LangString un.RemovesNote ${LANG_GERMAN} "Die Deinstallation entfernt ${PRODUCT} aus dem Player: die beiden Dateien gen_quindle.dll und gen_quindle_uninstall.exe (dieses Programm) im unten genannten Ordner Plugins und das Hilfsprogramm der stillen Deinstallation im Windows-Ordner. Der Ordner Plugins selbst, Ihre Einstellungen (gen_quindle.ini) und alle anderen Dateien darin bleiben erhalten. Beenden Sie zuerst den Player."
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

; The routines the installer and the uninstaller share; the uninstaller's
; names begin with "un.".
!macro SharedRoutines un
; Takes a folder from the stack and puts back its one form, the form checked,
; used and stored: a full path without . or .., without doubled or closing
; backslashes (but a drive's own: C:\).
Function ${un}NormaliseFolder
  Exch $0
  Push $1
  Push $2
  Push $3
  System::Call 'kernel32::GetFullPathNameW(w r0, i ${NSIS_MAX_STRLEN}, w .r1, p 0) i .r2'
  ${If} $2 > 0
  ${AndIf} $2 < ${NSIS_MAX_STRLEN}
    StrCpy $0 $1
  ${EndIf}
  ; A share's path begins with its two backslashes.
  StrCpy $1 $0 2
  StrCpy $2 2
  ${Do}
    StrCpy $3 $0 1 $2
    ${IfThen} $3 == "" ${|} ${ExitDo} ${|}
    IntOp $2 $2 + 1
    ${If} $3 == "\"
      StrCpy $3 $1 1 -1
      ${IfThen} $3 == "\" ${|} ${Continue} ${|}
      StrCpy $3 "\"
    ${EndIf}
    StrCpy $1 "$1$3"
  ${Loop}
  ${Do}
    StrLen $2 $1
    ${IfThen} $2 <= 3 ${|} ${ExitDo} ${|}
    StrCpy $3 $1 1 -1
    ${IfThen} $3 != "\" ${|} ${ExitDo} ${|}
    StrCpy $1 $1 -1
  ${Loop}
  StrCpy $0 $1
  Pop $3
  Pop $2
  Pop $1
  Exch $0
FunctionEnd

; Takes a player folder (in its one form) from the stack and puts back the key
; of its entry in the list of installed programs, or "" when it has none. An
; entry's folder is compared in the same form: the release before wrote it as
; given.
Function ${un}FindEntryOf
  Exch $0
  Push $1
  Push $2
  Push $3
  Push $4
  StrCpy $1 0
  StrLen $4 "${ENTRY_NAME}_"
  ${Do}
    EnumRegKey $2 HKLM "${UNINSTALL_LIST}" $1
    ${IfThen} $2 == "" ${|} ${ExitDo} ${|}
    IntOp $1 $1 + 1
    StrCpy $3 $2 $4
    ${If} $2 == "${ENTRY_NAME}"
    ${OrIf} $3 == "${ENTRY_NAME}_"
      ReadRegStr $3 HKLM "${UNINSTALL_LIST}\$2" "InstallLocation"
      ${If} $3 != ""
        Push $3
        Call ${un}NormaliseFolder
        Pop $3
        ${If} $3 == $0
          StrCpy $0 $2
          Goto found
        ${EndIf}
      ${EndIf}
    ${EndIf}
  ${Loop}
  StrCpy $0 ""
  found:
  Pop $4
  Pop $3
  Pop $2
  Pop $1
  Exch $0
FunctionEnd

; The installer system reads only /S, in capitals and before /D= (or _?=),
; and opens its windows otherwise. A command line that asks for a silent run
; in another way (/s, or /S after the folder, which takes the rest of the
; line and can hold no "/") ends here, silently and with exit code 2: an
; unattended run would wait for a window that nobody answers.
Function ${un}RefuseUnreadSilentSwitch
  ${IfThen} ${Silent} ${|} Return ${|}
  Push $0
  Push $1
  Push $2
  Push $3
  System::Call 'kernel32::GetCommandLineW() t .r0'
  StrCpy $0 "$0 "
  StrLen $1 $0
  StrCpy $2 0
  ${Do}
    ${IfThen} $2 >= $1 ${|} ${ExitDo} ${|}
    StrCpy $3 $0 3 $2
    IntOp $2 $2 + 1
    ${IfThen} $3 != " /s" ${|} ${Continue} ${|}
    IntOp $3 $2 + 2
    StrCpy $3 $0 1 $3
    ${If} $3 == " "
    ${OrIf} $3 == '"'
      SetSilent silent
      SetErrorLevel 2
      Abort
    ${EndIf}
  ${Loop}
  Pop $3
  Pop $2
  Pop $1
  Pop $0
FunctionEnd
!macroend
!insertmacro SharedRoutines ""
!insertmacro SharedRoutines "un."

; The installer system takes a folder from /D= only unquoted and goes on with
; its proposed folder otherwise, silently. The installer reads the switch from
; its own command line instead: /D=FOLDER, /D="FOLDER" and "/D=FOLDER" (as
; most tools quote an argument with spaces) give FOLDER, in any case of the
; letter. A value that is none of these, or no full path, ends the run with
; exit code 2 before anything is written.
Function .onInit
  Call RefuseUnreadSilentSwitch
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
  Push $6
  Call NormaliseFolder
  Pop $INSTDIR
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

; Puts on the stack why $INSTDIR (in its one form) is no player folder, or ""
; when it is one: a folder that holds a Plugins folder. A whole drive is
; refused: the entry could not name it as a folder (C: is the drive's
; current folder).
Function CheckPlayerFolder
  Push $0
  Push $1
  ; The installer system may have cut C:\ down to C: by now.
  StrCpy $1 $INSTDIR "" 1
  ${If} $1 == ":\"
  ${OrIf} $1 == ":"
    StrCpy $0 "$(FolderIsDrive)"
  ${ElseIfNot} ${FileExists} "$INSTDIR\*.*"
    StrCpy $0 "$(FolderMissing)"
  ${ElseIf} ${FileExists} "$INSTDIR\Plugins\*.*"
    StrCpy $0 ""
  ${Else}
    ; The user who picked Plugins itself is told its parent.
    Push "$INSTDIR\.."
    Call NormaliseFolder
    Pop $R7
    ${If} "$R7\Plugins" == $INSTDIR
      StrCpy $0 "$(FolderIsPlugins)"
    ${Else}
      StrCpy $0 "$(NoPluginsFolder)"
    ${EndIf}
  ${EndIf}
  Pop $1
  Exch $0
FunctionEnd

; The folder page lets go only of a player folder.
Function LeavePlayerFolder
  Push $INSTDIR
  Call NormaliseFolder
  Pop $INSTDIR
  Call CheckPlayerFolder
  Pop $0
  ${If} $0 != ""
    MessageBox MB_OK|MB_ICONEXCLAMATION "$0"
    Abort
  ${EndIf}
FunctionEnd

; $EntryKey: the key of the entry this player folder has, or else the first
; free one.
Function ChooseEntry
  Push $INSTDIR
  Call FindEntryOf
  Pop $EntryKey
  ${IfThen} $EntryKey != "" ${|} Return ${|}
  StrCpy $EntryKey "${ENTRY_NAME}"
  StrCpy $0 1
  ${Do}
    ReadRegStr $1 HKLM "${UNINSTALL_LIST}\$EntryKey" "InstallLocation"
    ${IfThen} $1 == "" ${|} ${ExitDo} ${|}
    IntOp $0 $0 + 1
    StrCpy $EntryKey "${ENTRY_NAME}_$0"
  ${Loop}
FunctionEnd

; The new files go in under names of their own first, beside the files they
; replace: a folder that cannot be written is found before anything there
; has changed.
!define NEW_PLUGIN "$INSTDIR\Plugins\gen_quindle.dll.new"
!define NEW_UNINSTALLER "$INSTDIR\Plugins\${UNINSTALLER}.new"
!define HELPER_PATH "$WINDIR\uninstall_$EntryKey.exe"

; An install that gives up, here or in the installer system (a file it
; cannot write), takes the new files away again: those of a player folder
; that it has taken (ChooseEntry), and only then.
Function .onInstFailed
  ${IfThen} $EntryKey == "" ${|} Return ${|}
  Delete "${NEW_PLUGIN}"
  Delete "${NEW_UNINSTALLER}"
  Delete "${HELPER_PATH}.new"
FunctionEnd

; Takes a new file's path from the stack and makes it, empty; a folder that
; cannot be written gets Retry and Cancel, and Cancel (as a silent run) ends
; the install with nothing changed.
Function MakeNewFile
  Exch $0
  Push $1
  retry:
  ClearErrors
  FileOpen $1 "$0" w
  ${If} ${Errors}
    Push "$0\.."
    Call NormaliseFolder
    Pop $R7
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$(CannotWrite)" /SD IDCANCEL IDRETRY retry
    DetailPrint "$(CannotWrite)"
    Abort
  ${EndIf}
  FileClose $1
  Pop $1
  Pop $0
FunctionEnd

; The running player holds its plug-ins, and a held DLL cannot be deleted:
; deleting the old one first finds that before anything is replaced.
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

; A new file takes the place of the old one, or the install ends.
!macro PutInPlace new final
  Delete "${final}"
  ClearErrors
  Rename "${new}" "${final}"
  ${If} ${Errors}
    StrCpy $R7 "${final}"
    MessageBox MB_OK|MB_ICONEXCLAMATION "$(CannotReplace)" /SD IDOK
    DetailPrint "$(CannotReplace)"
    Abort
  ${EndIf}
!macroend

!macro AddFileSize path bytes
  FileOpen $R9 "${path}" r
  FileSeek $R9 0 END $R8
  FileClose $R9
  IntOp ${bytes} ${bytes} + $R8
!macroend

; The entry, written last: the files it names are in place.
Function WriteProgramsEntry
  StrCpy $R0 "${UNINSTALL_LIST}\$EntryKey"
  DeleteRegKey HKLM $R0
  WriteRegStr HKLM $R0 "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM $R0 "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM $R0 "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM $R0 "DisplayIcon" "$INSTDIR\Plugins\gen_quindle.dll,0"
  WriteRegStr HKLM $R0 "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM $R0 "UninstallString" '"$INSTDIR\Plugins\${UNINSTALLER}"'
  ; Deployment tools run the quiet command as it stands and through the
  ; command interpreter (cmd /c), which reads &, ^, %, ! and parentheses in
  ; a folder's name as its own and keeps no quotes around them. So the
  ; command names no player folder: the helper finds it in the entry. It
  ; waits for the uninstaller and exits with its code; the interpreter then
  ; deletes the helper, which cannot delete itself while it runs. The Windows
  ; and system folders hold none of those characters.
  WriteRegStr HKLM $R0 "QuietUninstallString" \
    '$SYSDIR\cmd.exe /d /c "${HELPER_PATH} $EntryKey & if not errorlevel 1 del ${HELPER_PATH}"'
  WriteRegDWORD HKLM $R0 "NoModify" 1
  WriteRegDWORD HKLM $R0 "NoRepair" 1
  StrCpy $0 0
  !insertmacro AddFileSize "$INSTDIR\Plugins\gen_quindle.dll" $0
  !insertmacro AddFileSize "$INSTDIR\Plugins\${UNINSTALLER}" $0
  !insertmacro AddFileSize "${HELPER_PATH}" $0
  IntOp $0 $0 + 1023
  IntOp $0 $0 / 1024
  WriteRegDWORD HKLM $R0 "EstimatedSize" $0
FunctionEnd

Section
  ; The uninstaller is written, not packed: its size is added by hand.
  AddSize ${UNINSTALLER_KB}
  ; Silent runs (/D=) come here without the folder page.
  Call CheckPlayerFolder
  Pop $0
  ${If} $0 != ""
    MessageBox MB_OK|MB_ICONEXCLAMATION "$0" /SD IDOK
    DetailPrint "$0"
    Abort
  ${EndIf}
  Call ChooseEntry
  SetOutPath "$INSTDIR\Plugins"
  Push "${NEW_PLUGIN}"
  Call MakeNewFile
  Push "${HELPER_PATH}.new"
  Call MakeNewFile
  ; File keeps the DLL's own time: the dialog shows it as the build date.
  File "/oname=${NEW_PLUGIN}" "${STAGE}/gen_quindle.dll"
  File "/oname=${HELPER_PATH}.new" "${HELPER}"
  ClearErrors
  WriteUninstaller "${NEW_UNINSTALLER}"
  ${If} ${Errors}
    StrCpy $R7 "$INSTDIR\Plugins"
    MessageBox MB_OK|MB_ICONEXCLAMATION "$(CannotWrite)" /SD IDOK
    DetailPrint "$(CannotWrite)"
    Abort
  ${EndIf}
  Call RemoveOldPlugin
  !insertmacro PutInPlace "${NEW_PLUGIN}" "$INSTDIR\Plugins\gen_quindle.dll"
  !insertmacro PutInPlace "${NEW_UNINSTALLER}" "$INSTDIR\Plugins\${UNINSTALLER}"
  !insertmacro PutInPlace "${HELPER_PATH}.new" "${HELPER_PATH}"
  Call WriteProgramsEntry
SectionEnd

; Takes a name from the stack and puts back 1 when it holds only letters,
; digits and ~ . _ - (which the command interpreter reads as they are), else 0.
Function un.IsPlainName
  Exch $0
  Push $1
  Push $2
  Push $3
  StrCpy $1 0
  ${Do}
    StrCpy $2 $0 1 $1
    ${IfThen} $2 == "" ${|} ${ExitDo} ${|}
    IntOp $1 $1 + 1
    StrCpy $3 "abcdefghijklmnopqrstuvwxyz0123456789~._-"
    ${Do}
      ${IfThen} $3 == "" ${|} ${ExitDo} ${|}
      StrCpy $R9 $3 1
      ${IfThen} $R9 == $2 ${|} ${ExitDo} ${|}
      StrCpy $3 $3 "" 1
    ${Loop}
    ${If} $3 == ""
      StrCpy $0 0
      Goto done
    ${EndIf}
  ${Loop}
  StrCpy $0 1
  done:
  Pop $3
  Pop $2
  Pop $1
  Exch $0
FunctionEnd

; The uninstaller started on its own (from the list of installed programs, or
; as gen_quindle_uninstall.exe /S) runs from a copy of itself that the
; installer system makes in the temporary folder, $TEMP\~nsu*.tmp, and leaves
; there. That copy starts the command interpreter, out of sight, with the
; helper, which waits until this process has ended, however it ends; the
; interpreter then deletes the copy, the helper and their folder. Its command
; names them by plain names only, from the temporary folder.
Function un.CleanUpTheCopyAfterwards
  Push "$EXEDIR\.."
  Call un.NormaliseFolder
  Pop $0
  Push $TEMP
  Call un.NormaliseFolder
  Pop $1
  ${IfThen} $0 != $1 ${|} Return ${|}
  StrLen $2 $0
  IntOp $2 $2 + 1
  StrCpy $3 $EXEDIR "" $2
  StrCpy $4 $3 4
  StrCpy $5 $3 "" -4
  ${IfThen} $4 != "~nsu" ${|} Return ${|}
  ${IfThen} $5 != ".tmp" ${|} Return ${|}
  Push $3
  Call un.IsPlainName
  Pop $4
  Push $EXEFILE
  Call un.IsPlainName
  Pop $5
  ${IfThen} "$4$5" != "11" ${|} Return ${|}
  File "/oname=$EXEDIR\${HELPER_NAME}" "${HELPER}"
  ; A handle of this process that the interpreter and the helper inherit.
  System::Call 'kernel32::GetCurrentProcess() p .r4'
  System::Call 'kernel32::DuplicateHandle(p r4, p r4, p r4, *p .r5, i 0x00100000, i 1, i 0) i .r6'
  ${IfThen} $6 == 0 ${|} Return ${|}
  ; It runs in the temporary folder: a folder that is a process's current
  ; one cannot be removed.
  StrCpy $9 'cmd.exe /d /c "$3\${HELPER_NAME} --wait $5 & del $3\${HELPER_NAME} & del $3\$EXEFILE & rd $3"'
  System::Call '*(i 68, i 0, i 0, i 0, i 0, i 0, i 0, i 0, i 0, i 0, i 0, i 0, i 0, i 0, i 0, i 0, i 0) p .r7'
  System::Call '*(i 0, i 0, i 0, i 0) p .r8'
  ; CREATE_NO_WINDOW: no console shows.
  System::Call 'kernel32::CreateProcessW(w "$SYSDIR\cmd.exe", w r9, p 0, p 0, i 1, i 0x08000000, p 0, w r0, p r7, p r8) i .r6'
  ${If} $6 != 0
    System::Call '*$8(p .r1, p .r2)'
    System::Call 'kernel32::CloseHandle(p r1)'
    System::Call 'kernel32::CloseHandle(p r2)'
  ${EndIf}
  System::Call 'kernel32::CloseHandle(p r5)'
  System::Free $7
  System::Free $8
FunctionEnd

Function un.onInit
  Call un.CleanUpTheCopyAfterwards
  Call un.RefuseUnreadSilentSwitch
FunctionEnd

; The uninstaller sits in the Plugins folder: $INSTDIR is that folder. It
; removes the DLL, itself, the helper and the entry, and nothing else: the
; user's settings (gen_quindle.ini) may lie in the same folder and stay.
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
  ; This copy's entry: the one of the player folder above, in its one form.
  Push "$INSTDIR\.."
  Call un.NormaliseFolder
  Call un.FindEntryOf
  Pop $EntryKey
  ${If} $EntryKey != ""
    ; The quiet uninstall runs the helper: its command deletes it once it has
    ; ended.
    Delete "${HELPER_PATH}"
    DeleteRegKey HKLM "${UNINSTALL_LIST}\$EntryKey"
  ${EndIf}
SectionEnd
