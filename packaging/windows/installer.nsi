; The Windows installer of Vaskel2. It puts each format's plug-in where
; Windows hosts look for it, for each architecture this Windows runs (the
; 64-bit ones on 64-bit Windows only), registers an uninstaller that removes
; exactly what was put, and runs silently with /S. It is a 32-bit program,
; so it runs on 32-bit and 64-bit Windows, and it uses no NSIS plug-in: it
; carries the plug-ins and its uninstaller, and unpacks nothing else.
;
; Exit codes: 0 installed; 1 cancelled; 2 refused before changing anything
; (a command line it cannot carry out, see command_line.nsh); 3 failed while
; installing (what got in is recorded, so running it again or the
; uninstaller cleans up).
;
; makensis -DVERSION=x.y.z -DPUBLISHER=name -DOUTFILE=setup.exe
;   -DVST2_64=dll -DCLAP_64=file -DVST3_BINARY_64=file -DVST3_FOLDER_64=x86_64-win -DMODULEINFO_64=file
;   -DVST2_32=dll -DCLAP_32=file -DVST3_BINARY_32=file -DVST3_FOLDER_32=x86-win -DMODULEINFO_32=file
;   installer.nsi

Unicode true
SetCompressor /SOLID lzma
RequestExecutionLevel admin
ManifestDPIAware true

Name "Vaskel2 ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Vaskel2"
BrandingText "Vaskel2 ${VERSION}"
ShowInstDetails show
ShowUninstDetails show
; A file a running host holds is not overwritten, and the installation
; stops saying so rather than asking.
SetOverwrite try

VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "Vaskel2"
VIAddVersionKey "CompanyName" "${PUBLISHER}"
VIAddVersionKey "FileDescription" "Vaskel2 ${VERSION} setup"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "${PUBLISHER}"

!include LogicLib.nsh
!include FileFunc.nsh
!include Sections.nsh
!include MUI2.nsh

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Vaskel2"

Var Windows64 ; 1 on 64-bit Windows, else 0
Var Vst2Folder64
Var Vst2Folder32

!include paths.nsh
!include install_record.nsh
!include command_line.nsh

; A 32-bit program on 64-bit Windows runs under WOW64, which names the
; machine's own architecture in PROCESSOR_ARCHITEW6432; on 32-bit Windows
; that variable is not set.
!macro DETECT_WINDOWS un
Function ${un}DetectWindows
  ReadEnvStr $R0 PROCESSOR_ARCHITEW6432
  ${If} $R0 == ""
    StrCpy $Windows64 0
  ${Else}
    StrCpy $Windows64 1
  ${EndIf}
FunctionEnd
!macroend
!insertmacro DETECT_WINDOWS ""
!insertmacro DETECT_WINDOWS "un."

; The registry view of the machine's own architecture, where the uninstall
; entry goes; a 32-bit program's default view is the 32-bit one.
!macro NativeRegView
  ${If} $Windows64 == 1
    SetRegView 64
  ${Else}
    SetRegView default
  ${EndIf}
!macroend

; Stops the installation with a message and exit code 3.
;   Push message / Call FailInstall
Function FailInstall
  Exch $R0
  SetErrorLevel 3
  Abort $R0
FunctionEnd

; --- Pages ------------------------------------------------------------------

!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_TEXT_TOP "Choose the plug-ins to install. Each goes where Windows hosts of its architecture look for its format: 64-bit hosts load only 64-bit plug-ins, 32-bit hosts only 32-bit ones."
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE ComponentsLeave
!insertmacro MUI_PAGE_COMPONENTS

!define MUI_PAGE_CUSTOMFUNCTION_PRE Vst2Folder64Pre
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE Vst2Folder64Leave
!define MUI_PAGE_HEADER_TEXT "64-bit VST 2 folder"
!define MUI_PAGE_HEADER_SUBTEXT "The folder your 64-bit hosts scan for VST 2 plug-ins."
!define MUI_DIRECTORYPAGE_TEXT_TOP "Setup puts the 64-bit Vaskel2.dll into this folder. Choose the folder your 64-bit hosts scan for VST 2 plug-ins."
!define MUI_DIRECTORYPAGE_TEXT_DESTINATION "64-bit VST 2 folder"
!define MUI_DIRECTORYPAGE_VARIABLE $Vst2Folder64
!insertmacro MUI_PAGE_DIRECTORY

!define MUI_PAGE_CUSTOMFUNCTION_PRE Vst2Folder32Pre
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE Vst2Folder32Leave
!define MUI_PAGE_HEADER_TEXT "32-bit VST 2 folder"
!define MUI_PAGE_HEADER_SUBTEXT "The folder your 32-bit hosts scan for VST 2 plug-ins."
!define MUI_DIRECTORYPAGE_TEXT_TOP "Setup puts the 32-bit Vaskel2.dll into this folder. Choose the folder your 32-bit hosts scan for VST 2 plug-ins."
!define MUI_DIRECTORYPAGE_TEXT_DESTINATION "32-bit VST 2 folder"
!define MUI_DIRECTORYPAGE_VARIABLE $Vst2Folder32
!insertmacro MUI_PAGE_DIRECTORY

!define MUI_FINISHPAGE_NOAUTOCLOSE
!insertmacro MUI_PAGE_INSTFILES

!define MUI_UNCONFIRMPAGE_TEXT_TOP "The uninstaller removes the Vaskel2 plug-ins from every folder Setup put them in, and itself. Other plug-ins stay."
!define MUI_UNCONFIRMPAGE_TEXT_LOCATION "Uninstaller:"
!insertmacro MUI_UNPAGE_CONFIRM
!define MUI_UNFINISHPAGE_NOAUTOCLOSE
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"

; --- What it installs -------------------------------------------------------

Section "-Prepare"
  !insertmacro NativeRegView
  Call RemovePreviousInstallation
  CreateDirectory $INSTDIR
  ClearErrors
  WriteUninstaller "$INSTDIR\${UNINSTALLER_FILE}"
  FileOpen $Record "$INSTDIR\${RECORD_FILE}" w
  ${If} ${Errors}
    Push "Cannot write to $INSTDIR."
    Call FailInstall
  ${EndIf}
  FileWriteUTF16LE /BOM $Record "# Vaskel2 ${VERSION}: what this installation made, for its uninstaller.$\r$\n"
  FileWriteUTF16LE $Record "# F: a file it wrote, D: a folder it made.$\r$\n"
  Call Register
SectionEnd

; WOW64 shows a 32-bit program another System32 but the same Program Files
; and Common Files: the 64-bit column is written by its plain path, with no
; change of file system redirection (which would need the System plug-in).

; The VST 3 bundle whole: the module binary and moduleinfo.json.
!macro PlaceVst3Bundle commonFiles binaryFolder binary moduleinfo
  !insertmacro PlaceFile "${commonFiles}\VST3\Vaskel2.vst3\Contents\${binaryFolder}" "Vaskel2.vst3" "${binary}"
  !insertmacro PlaceFile "${commonFiles}\VST3\Vaskel2.vst3\Contents\Resources" "moduleinfo.json" "${moduleinfo}"
!macroend

SectionGroup /e "64-bit plug-ins" SecGroup64
  Section "VST 3" SecVst3_64
    !insertmacro PlaceVst3Bundle "$COMMONFILES64" "${VST3_FOLDER_64}" "${VST3_BINARY_64}" "${MODULEINFO_64}"
  SectionEnd
  Section "CLAP" SecClap64
    !insertmacro PlaceFile "$COMMONFILES64\CLAP" "Vaskel2.clap" "${CLAP_64}"
  SectionEnd
  Section "VST 2" SecVst2_64
    !insertmacro PlaceFile "$Vst2Folder64" "Vaskel2.dll" "${VST2_64}"
  SectionEnd
SectionGroupEnd

SectionGroup /e "32-bit plug-ins" SecGroup32
  Section "VST 3" SecVst3_32
    !insertmacro PlaceVst3Bundle "$COMMONFILES32" "${VST3_FOLDER_32}" "${VST3_BINARY_32}" "${MODULEINFO_32}"
  SectionEnd
  Section "CLAP" SecClap32
    !insertmacro PlaceFile "$COMMONFILES32\CLAP" "Vaskel2.clap" "${CLAP_32}"
  SectionEnd
  Section "VST 2" SecVst2_32
    !insertmacro PlaceFile "$Vst2Folder32" "Vaskel2.dll" "${VST2_32}"
  SectionEnd
SectionGroupEnd

Section "-Finish"
  FileClose $Record
  Call PlugInsSize
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $R0
SectionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${SecGroup64} "For 64-bit hosts."
  !insertmacro MUI_DESCRIPTION_TEXT ${SecGroup32} "For 32-bit hosts."
  !insertmacro MUI_DESCRIPTION_TEXT ${SecVst3_64} "The VST 3 bundle Vaskel2.vst3, into $COMMONFILES64\VST3."
  !insertmacro MUI_DESCRIPTION_TEXT ${SecClap64} "Vaskel2.clap, into $COMMONFILES64\CLAP."
  !insertmacro MUI_DESCRIPTION_TEXT ${SecVst2_64} "Vaskel2.dll, into the VST 2 folder of 64-bit hosts (chosen on a later page)."
  !insertmacro MUI_DESCRIPTION_TEXT ${SecVst3_32} "The VST 3 bundle Vaskel2.vst3, into $COMMONFILES32\VST3."
  !insertmacro MUI_DESCRIPTION_TEXT ${SecClap32} "Vaskel2.clap, into $COMMONFILES32\CLAP."
  !insertmacro MUI_DESCRIPTION_TEXT ${SecVst2_32} "Vaskel2.dll, into the VST 2 folder of 32-bit hosts (chosen on a later page)."
!insertmacro MUI_FUNCTION_DESCRIPTION_END

; --- Registration -----------------------------------------------------------

; Removes the installation that the uninstall entry names, and one in this
; install folder, so that installing again, of this or another version,
; leaves one set of files and one entry.
Function RemovePreviousInstallation
  ReadRegStr $R0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  Push $R0
  Call CleanPath
  Pop $R0
  ${If} $R0 != ""
    Push $R0
    Call RemoveInstallation
  ${EndIf}
  Push $INSTDIR
  Call RemoveInstallation
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
FunctionEnd

Function Register
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Vaskel2"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER_FILE}"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER_FILE}" /S'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
FunctionEnd

; The plug-in sections, for what is done to each of them.
!macro ForEachPlugInSection macro
  !insertmacro ${macro} ${SecVst3_64}
  !insertmacro ${macro} ${SecClap64}
  !insertmacro ${macro} ${SecVst2_64}
  !insertmacro ${macro} ${SecVst3_32}
  !insertmacro ${macro} ${SecClap32}
  !insertmacro ${macro} ${SecVst2_32}
!macroend

!macro AddSizeIfSelected section
  ${If} ${SectionIsSelected} ${section}
    SectionGetSize ${section} $R1
    IntOp $R0 $R0 + $R1
  ${EndIf}
!macroend

; Leaves in $R0 the size of the plug-ins chosen, in KiB.
Function PlugInsSize
  StrCpy $R0 0
  !insertmacro ForEachPlugInSection AddSizeIfSelected
FunctionEnd

; --- Choices ------------------------------------------------------------------

; The VST 2 folder the current registry view names (HKLM\SOFTWARE\VST,
; VSTPluginsPath) when that is a clean absolute path, else the default given.
;   Push default / Call RegistryVst2Folder / Pop folder
Function RegistryVst2Folder
  Exch $R1
  Push $R0
  ReadRegStr $R0 HKLM "SOFTWARE\VST" "VSTPluginsPath"
  Push $R0
  Call CleanPath
  Pop $R0
  ${IfThen} $R0 == "" ${|} StrCpy $R0 $R1 ${|}
  StrCpy $R1 $R0
  Pop $R0
  Exch $R1
FunctionEnd

Function DefaultVst2Folders
  ${If} $Windows64 == 1
    SetRegView 64
    Push "$PROGRAMFILES64\VSTPlugins"
    Call RegistryVst2Folder
    Pop $Vst2Folder64
  ${EndIf}
  SetRegView default
  Push "$PROGRAMFILES32\VSTPlugins"
  Call RegistryVst2Folder
  Pop $Vst2Folder32
  !insertmacro NativeRegView
FunctionEnd

!macro ChooseSection section wantFormat wantArch
  ${If} ${wantFormat} == 1
  ${AndIf} ${wantArch} == 1
    !insertmacro SelectSection ${section}
  ${Else}
    !insertmacro UnselectSection ${section}
  ${EndIf}
!macroend

; Sets the error flag when both VST 2 plug-ins are chosen for one folder,
; where they would be one file.
Function Vst2FoldersClash
  ClearErrors
  ${If} ${SectionIsSelected} ${SecVst2_64}
  ${AndIf} ${SectionIsSelected} ${SecVst2_32}
  ${AndIf} $Vst2Folder64 == $Vst2Folder32
    SetErrors
  ${EndIf}
FunctionEnd

Function .onInit
  Call DetectWindows
  Call DefaultVst2Folders
  Call ReadCommandLine
  !insertmacro ChooseSection ${SecVst3_64} $WantVst3 $Want64
  !insertmacro ChooseSection ${SecClap64} $WantClap $Want64
  !insertmacro ChooseSection ${SecVst2_64} $WantVst2 $Want64
  !insertmacro ChooseSection ${SecVst3_32} $WantVst3 $Want32
  !insertmacro ChooseSection ${SecClap32} $WantClap $Want32
  !insertmacro ChooseSection ${SecVst2_32} $WantVst2 $Want32
  ${If} $Windows64 != 1
    ${ForEach} $R0 ${SecGroup64} ${SecVst2_64} + 1
      SectionSetText $R0 ""
    ${Next}
  ${EndIf}
  Call Vst2FoldersClash
  ${If} ${Errors}
    Push "The 64-bit and the 32-bit VST 2 plug-ins would go into one folder, $Vst2Folder64. Give each its own (/VST2DIR64= and /VST2DIR32=)."
    Call Refuse
  ${EndIf}
FunctionEnd

Function ComponentsLeave
  Call PlugInsSize
  ${If} $R0 == 0
    MessageBox MB_OK|MB_ICONEXCLAMATION "Choose at least one plug-in."
    Abort
  ${EndIf}
FunctionEnd

Function Vst2Folder64Pre
  ${IfNot} ${SectionIsSelected} ${SecVst2_64}
    Abort
  ${EndIf}
FunctionEnd

Function Vst2Folder32Pre
  ${IfNot} ${SectionIsSelected} ${SecVst2_32}
    Abort
  ${EndIf}
FunctionEnd

; A folder page's folder as a clean absolute path, or "" after saying why
; it is none; the page then stays.
;   Push folder / Call CheckFolderPage / Pop folder-or-empty
Function CheckFolderPage
  Exch $R0
  Push $R0
  Call CleanPath
  Exch
  Pop $R0
  Exch $R0
  ${If} $R0 == ""
    MessageBox MB_OK|MB_ICONEXCLAMATION "Setup needs an absolute folder here, such as D:\VST2."
  ${EndIf}
  Exch $R0
FunctionEnd

Function Vst2Folder64Leave
  Push $Vst2Folder64
  Call CheckFolderPage
  Pop $R0
  ${IfThen} $R0 == "" ${|} Abort ${|}
  StrCpy $Vst2Folder64 $R0
FunctionEnd

Function Vst2Folder32Leave
  Push $Vst2Folder32
  Call CheckFolderPage
  Pop $R0
  ${IfThen} $R0 == "" ${|} Abort ${|}
  StrCpy $Vst2Folder32 $R0
  Call Vst2FoldersClash
  ${If} ${Errors}
    MessageBox MB_OK|MB_ICONEXCLAMATION "The 64-bit VST 2 plug-in goes into this folder already: give the 32-bit one a folder of its own."
    Abort
  ${EndIf}
FunctionEnd

; --- The uninstaller --------------------------------------------------------

Function un.onInit
  Call un.DetectWindows
  !insertmacro NativeRegView
FunctionEnd

Section "Uninstall"
  ; Out of the install folder, so that it can go.
  SetOutPath $TEMP
  Push $INSTDIR
  Call un.RemoveInstallation
  ; The entry only when it is this installation's: one made since in
  ; another folder stays.
  ReadRegStr $R0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $R0 == $INSTDIR
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
  ${EndIf}
  ; The uninstaller runs as a copy of itself in a folder of its own under
  ; TEMP, so that it can remove its own file; the copy goes once it has
  ; ended, at the next restart.
  ${GetParent} $EXEDIR $R0
  ${If} $EXEDIR != $INSTDIR
  ${AndIf} $R0 == $TEMP
    Delete /REBOOTOK $EXEPATH
    RMDir /REBOOTOK $EXEDIR
  ${EndIf}
SectionEnd
