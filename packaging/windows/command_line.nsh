; The choices of the command line, in any order and any case:
;   /FORMATS=vst2,vst3,clap   any of them, separated by commas (default all)
;   /ARCH=both|64|32          default both on 64-bit Windows, 32 on 32-bit
;   /VST2DIR64=PATH           the 64-bit VST 2 folder (else VSTPluginsPath of
;   /VST2DIR32=PATH           the registry view, else ProgramFiles\VSTPlugins)
; besides NSIS's own /S (silent), /NCRC and /D=folder (last). A value with
; spaces goes in quotes, around the value or around the whole option as
; PowerShell writes it. A command line that cannot be carried out installs
; nothing, says why (unless silent) and exits with code 2.

Var WantVst2
Var WantVst3
Var WantClap
Var Want64
Var Want32

; Ends the installer before it changes anything, with the message given
; (shown unless silent) and exit code 2.
;   Push message / Call Refuse
Function Refuse
  Exch $R0
  MessageBox MB_OK|MB_ICONSTOP "$R0$\n$\nNothing was installed." /SD IDOK
  SetErrorLevel 2
  Quit
FunctionEnd

; Sets WantVst2, WantVst3 and WantClap from a list such as "vst2,clap".
;   Push list / Call ParseFormats
Function ParseFormats
  Exch $R0
  Push $R1
  Push $R2
  StrCpy $WantVst2 0
  StrCpy $WantVst3 0
  StrCpy $WantClap 0
  StrCpy $R1 ""
  ${Do}
    StrCpy $R2 $R0 1
    StrCpy $R0 $R0 "" 1
    ${If} $R2 == ","
    ${OrIf} $R2 == ""
      ${If} $R1 == "vst2"
        StrCpy $WantVst2 1
      ${ElseIf} $R1 == "vst3"
        StrCpy $WantVst3 1
      ${ElseIf} $R1 == "clap"
        StrCpy $WantClap 1
      ${Else}
        Push "/FORMATS: '$R1' is no format. Give any of vst2, vst3 and clap, separated by commas."
        Call Refuse
      ${EndIf}
      StrCpy $R1 ""
      ${IfThen} $R2 == "" ${|} ${ExitDo} ${|}
    ${ElseIf} $R2 != " "
      StrCpy $R1 "$R1$R2"
    ${EndIf}
  ${Loop}
  Pop $R2
  Pop $R1
  Pop $R0
FunctionEnd

; Sets Want64 and Want32 from both, 64 or 32, for the Windows it runs on.
;   Push arch / Call ParseArch
Function ParseArch
  Exch $R0
  ${If} $R0 == "both"
    StrCpy $Want64 $Windows64
    StrCpy $Want32 1
  ${ElseIf} $R0 == "64"
    ${If} $Windows64 != 1
      Push "/ARCH=64: the 64-bit plug-ins need 64-bit Windows, and this Windows is 32-bit. Install the 32-bit plug-ins (/ARCH=32, or no /ARCH) for 32-bit hosts."
      Call Refuse
    ${EndIf}
    StrCpy $Want64 1
    StrCpy $Want32 0
  ${ElseIf} $R0 == "32"
    StrCpy $Want64 0
    StrCpy $Want32 1
  ${Else}
    Push "/ARCH: '$R0' is no architecture. Give both, 64 or 32."
    Call Refuse
  ${EndIf}
  Pop $R0
FunctionEnd

; Leaves the value of a VST 2 folder option as a clean path, or refuses it.
;   Push value / Push option-name / Call Vst2FolderOption / Pop folder
Function Vst2FolderOption
  Exch $R1 ; option name
  Exch
  Exch $R0 ; value
  Push $R0
  Call CleanPath
  Pop $R0
  ${If} $R0 == ""
    Push "/$R1: give an absolute folder, such as D:\VST2, in quotes if it holds spaces."
    Call Refuse
  ${EndIf}
  Exch $R0
  Exch
  Pop $R1
FunctionEnd

; Takes one option of the command line, its quotes removed. Sets the error
; flag at /D=, which NSIS reads itself: the rest of the line is its folder.
;   Push option / Call TakeOption
Function TakeOption
  Exch $R0
  Push $R1
  Push $R2
  ClearErrors
  StrCpy $R1 $R0 3
  ${If} $R0 S== "/S"
  ${OrIf} $R0 S== "/NCRC"
    ; NSIS's own
  ${ElseIf} $R1 S== "/D="
    SetErrors
  ${Else}
    StrCpy $R1 $R0 9
    StrCpy $R2 $R0 "" 9
    ${If} $R1 == "/FORMATS="
      Push $R2
      Call ParseFormats
    ${ElseIf} $R1 == "/VST2DIR6"
    ${OrIf} $R1 == "/VST2DIR3"
      StrCpy $R1 $R0 11
      StrCpy $R2 $R0 "" 11
      ${If} $R1 == "/VST2DIR64="
        Push $R2
        Push "VST2DIR64"
        Call Vst2FolderOption
        Pop $Vst2Folder64
      ${ElseIf} $R1 == "/VST2DIR32="
        Push $R2
        Push "VST2DIR32"
        Call Vst2FolderOption
        Pop $Vst2Folder32
      ${Else}
        Goto unknown
      ${EndIf}
    ${Else}
      StrCpy $R1 $R0 6
      StrCpy $R2 $R0 "" 6
      ${If} $R1 == "/ARCH="
        Push $R2
        Call ParseArch
      ${Else}
        Goto unknown
      ${EndIf}
    ${EndIf}
  ${EndIf}
  Pop $R2
  Pop $R1
  Pop $R0
  Return

  unknown:
  Push "'$R0' is no option of this installer. Its options: /S (silent, a capital S), /FORMATS=vst2,vst3,clap, /ARCH=both|64|32, /VST2DIR64=folder, /VST2DIR32=folder."
  Call Refuse
FunctionEnd

; Reads the command line into the Want variables and the VST 2 folders. It
; splits the line at spaces and tabs outside quotes; quotes are removed.
Function ReadCommandLine
  StrCpy $WantVst2 1
  StrCpy $WantVst3 1
  StrCpy $WantClap 1
  StrCpy $Want64 $Windows64
  StrCpy $Want32 1

  ${GetParameters} $R0
  StrCpy $R1 ""  ; the option so far
  StrCpy $R2 0   ; 1 inside quotes
  StrCpy $R3 0   ; 1 once the option has begun
  ${Do}
    StrCpy $R4 $R0 1
    StrCpy $R0 $R0 "" 1
    StrCpy $R5 0 ; 1 where an option ends
    ${If} $R4 == ""
      StrCpy $R5 1
    ${ElseIf} $R2 == 0
      ${If} $R4 == " "
      ${OrIf} $R4 == "$\t"
        StrCpy $R5 1
      ${EndIf}
    ${EndIf}
    ${If} $R4 == '"'
      IntOp $R2 1 - $R2
      StrCpy $R3 1
    ${ElseIf} $R5 == 1
      ${If} $R3 == 1
        Push $R1
        Call TakeOption
        ${IfThen} ${Errors} ${|} ${ExitDo} ${|}
      ${EndIf}
      StrCpy $R1 ""
      StrCpy $R3 0
      ${IfThen} $R4 == "" ${|} ${ExitDo} ${|}
    ${Else}
      StrCpy $R1 "$R1$R4"
      StrCpy $R3 1
    ${EndIf}
  ${Loop}
FunctionEnd
