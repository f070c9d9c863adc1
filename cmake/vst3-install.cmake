# Where cmake --install puts the VST 3 bundle Vaskel2.vst3/ (the module
# binary in its target's folder under Contents/, and moduleinfo.json):
#   Linux:   <prefix>/lib/vst3/Vaskel2.vst3/; with --component user
#            ~/.vst3/Vaskel2.vst3/ of the user who installs.
#   Windows: Vaskel2.vst3/ straight into the prefix, the folder the user names.
if(WIN32)
  set(vst3_folder .)
else()
  set(vst3_folder lib/vst3)
endif()
get_filename_component(vst3_binary_folder ${VASKEL2_VST3_BINARY} DIRECTORY)
install(TARGETS Vaskel2_vst3 LIBRARY DESTINATION ${vst3_folder}/Vaskel2.vst3/${vst3_binary_folder})
install(FILES ${VASKEL2_VST3_BUNDLE}/Contents/Resources/moduleinfo.json
  DESTINATION ${vst3_folder}/Vaskel2.vst3/Contents/Resources)
if(NOT WIN32)
  # HOME is read when installing, and the component is in no archive.
  install(CODE "
    file(INSTALL \"${VASKEL2_VST3_BUNDLE}\" DESTINATION \"\$ENV{HOME}/.vst3\" USE_SOURCE_PERMISSIONS)"
    COMPONENT user EXCLUDE_FROM_ALL)
endif()
