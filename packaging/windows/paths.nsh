; Paths the installer and the uninstaller accept: the VST 2 folders of the
; command line, the registry and the folder pages, and every line of an
; install record. A path is used only as a path: never run, never expanded.

; A path taken as it is given, or "" when it is none that the installer
; writes to or removes: an absolute path (X:\... or \\server\share\...)
; without a character that no Windows path holds (* ? " < > |, a line break,
; a colon past the drive letter). Wildcards would make Delete remove more
; than the one file, a line break would forge a line of the install record.
; Trailing backslashes go, but a drive's own backslash stays.
;   Push path / Call CleanPath / Pop path-or-empty
!macro CLEAN_PATH un
Function ${un}CleanPath
  Exch $R0
  Push $R1
  Push $R2
  Push $R3

  ${Do}
    StrLen $R1 $R0
    StrCpy $R2 $R0 1 -1
    ${IfThen} $R1 <= 3 ${|} ${ExitDo} ${|}
    ${IfThen} $R2 != "\" ${|} ${ExitDo} ${|}
    StrCpy $R0 $R0 -1
  ${Loop}

  StrCpy $R1 $R0 2
  StrCpy $R2 $R0 2 1
  ${If} $R1 == "\\"
    StrCpy $R3 $R0 1 2
    ${IfThen} $R3 == "" ${|} Goto refused ${|}
    ${IfThen} $R3 == "\" ${|} Goto refused ${|}
  ${ElseIf} $R2 == ":\"
    StrCpy $R1 $R0 1
    StrCpy $R3 "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
    ${Do}
      StrCpy $R2 $R3 1
      ${IfThen} $R2 == "" ${|} Goto refused ${|}
      ${IfThen} $R2 == $R1 ${|} ${ExitDo} ${|}
      StrCpy $R3 $R3 "" 1
    ${Loop}
  ${Else}
    Goto refused
  ${EndIf}

  StrCpy $R1 0
  ${Do}
    StrCpy $R2 $R0 1 $R1
    ${IfThen} $R2 == "" ${|} ${ExitDo} ${|}
    ${If} $R2 == "*"
    ${OrIf} $R2 == "?"
    ${OrIf} $R2 == '"'
    ${OrIf} $R2 == "<"
    ${OrIf} $R2 == ">"
    ${OrIf} $R2 == "|"
    ${OrIf} $R2 == "$\r"
    ${OrIf} $R2 == "$\n"
      Goto refused
    ${EndIf}
    ${If} $R2 == ":"
    ${AndIf} $R1 != 1
      Goto refused
    ${EndIf}
    IntOp $R1 $R1 + 1
  ${Loop}
  Goto done

  refused:
  StrCpy $R0 ""
  done:
  Pop $R3
  Pop $R2
  Pop $R1
  Exch $R0
FunctionEnd
!macroend
!insertmacro CLEAN_PATH ""
!insertmacro CLEAN_PATH "un."
