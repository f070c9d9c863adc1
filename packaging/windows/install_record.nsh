; The install record: installed-files.txt in the install folder, beside the
; uninstaller. It lists every file the installation wrote ("F path") and
; every folder it made ("D path", in the order made), one a line, in UTF-16
; so that any folder name survives. Removing an installation removes exactly
; those files, then those folders, the last made first, each only when
; nothing else is left in it: other plug-ins' files and the shared folders
; that hold them stay.

!define RECORD_FILE "installed-files.txt"
!define UNINSTALLER_FILE "uninstall.exe"

Var Record ; the open record while installing

; Makes a folder and whatever of its parents is missing, recording each one
; made. Aborts the installation when it cannot.
;   Push folder / Call MakeFolder
Function MakeFolder
  Exch $R0
  Push $R1
  ${IfNot} ${FileExists} "$R0\*.*"
    ${GetParent} $R0 $R1
    ${If} $R1 == ""
    ${OrIf} $R1 == $R0
      Push "Cannot make the folder $R0."
      Call FailInstall
    ${EndIf}
    Push $R1
    Call MakeFolder
    CreateDirectory $R0
    ${IfNot} ${FileExists} "$R0\*.*"
      Push "Cannot make the folder $R0."
      Call FailInstall
    ${EndIf}
    FileWriteUTF16LE $Record "D $R0$\r$\n"
  ${EndIf}
  Pop $R1
  Pop $R0
FunctionEnd

; Records a file just written; aborts the installation when the write failed
; (the error flag is set), for example when a running host holds the old file.
;   Push path / Call RecordFile
Function RecordFile
  Exch $R0
  ${If} ${Errors}
    Push "Cannot write $R0. Close the hosts that use it, then run the installer again."
    Call FailInstall
  ${EndIf}
  FileWriteUTF16LE $Record "F $R0$\r$\n"
  Pop $R0
FunctionEnd

; Puts one file of the payload into a folder, making and recording what is
; missing on the way.
!macro PlaceFile folder name source
  Push "${folder}"
  Call MakeFolder
  ClearErrors
  File "/oname=${folder}\${name}" "${source}"
  Push "${folder}\${name}"
  Call RecordFile
!macroend

; Removes what an install record lists: the files first, then the folders,
; the last made first, each only when empty. A line that is no clean path is
; skipped. The uninstaller leaves a file that is in use for Windows to
; remove at the next restart.
;   Push record-path / Call RemoveRecorded
!macro REMOVE_RECORDED un
Function ${un}RemoveRecorded
  Exch $R0
  Push $R1
  Push $R2
  Push $R3
  Push $R4
  StrCpy $R4 0 ; folders pushed on the stack, above the saved registers

  ClearErrors
  FileOpen $R1 $R0 r
  ${IfNot} ${Errors}
    ${Do}
      ClearErrors
      FileReadUTF16LE $R1 $R2
      ${IfThen} ${Errors} ${|} ${ExitDo} ${|}
      ${Do}
        StrCpy $R3 $R2 1 -1
        ${If} $R3 == "$\r"
        ${OrIf} $R3 == "$\n"
          StrCpy $R2 $R2 -1
        ${Else}
          ${ExitDo}
        ${EndIf}
      ${Loop}
      StrCpy $R3 $R2 2
      StrCpy $R2 $R2 "" 2
      Push $R2
      Call ${un}CleanPath
      Pop $R2
      ${If} $R2 == ""
        ; not a path: a comment line, or nothing to remove
      ${ElseIf} $R3 == "F "
        !if "${un}" == "un."
          Delete /REBOOTOK $R2
        !else
          Delete $R2
        !endif
      ${ElseIf} $R3 == "D "
        Push $R2
        IntOp $R4 $R4 + 1
      ${EndIf}
    ${Loop}
    FileClose $R1
  ${EndIf}

  ${DoWhile} $R4 > 0
    Pop $R2
    RMDir $R2
    IntOp $R4 $R4 - 1
  ${Loop}

  Pop $R4
  Pop $R3
  Pop $R2
  Pop $R1
  Pop $R0
FunctionEnd
!macroend
!insertmacro REMOVE_RECORDED ""
!insertmacro REMOVE_RECORDED "un."

; Removes the installation whose install folder is given, if that folder
; holds an install record: what the record lists, the record, the
; uninstaller, and the folder when nothing else is left in it. A folder
; without a record is none of ours, and nothing in it is touched. An
; uninstaller run in place (NSIS's _?= option) leaves its own file, and so
; the folder, for Windows to remove at the next restart.
;   Push install-folder / Call RemoveInstallation
!macro REMOVE_INSTALLATION un
Function ${un}RemoveInstallation
  Exch $R0
  ${If} ${FileExists} "$R0\${RECORD_FILE}"
    Push "$R0\${RECORD_FILE}"
    Call ${un}RemoveRecorded
    Delete "$R0\${RECORD_FILE}"
    !if "${un}" == "un."
      Delete /REBOOTOK "$R0\${UNINSTALLER_FILE}"
      RMDir /REBOOTOK $R0
    !else
      Delete "$R0\${UNINSTALLER_FILE}"
      RMDir $R0
    !endif
  ${EndIf}
  Pop $R0
FunctionEnd
!macroend
!insertmacro REMOVE_INSTALLATION ""
!insertmacro REMOVE_INSTALLATION "un."
