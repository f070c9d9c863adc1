# Qtractor's own plug-in scanner reads the built plug-ins as Qtractor does
# when it looks for plug-ins: it must find Vaskel2 with two audio inputs and
# outputs, no MIDI, two parameters, real-time capable.
#   cmake -DSCANNER=qtractor_plugin_scan -DCLAP=Vaskel2.clap -DVST=Vaskel2.so
#         -DWORK=folder -P check-qtractor-scan.cmake
foreach(kind CLAP VST)
  set(request ${WORK}/qtractor-scan-${kind}.txt)
  file(WRITE ${request} "${kind}:${${kind}}\n")
  execute_process(COMMAND ${SCANNER} INPUT_FILE ${request} OUTPUT_VARIABLE answer
    ERROR_VARIABLE errors RESULT_VARIABLE status TIMEOUT 60)
  # TYPE|name|audio in:out|MIDI in:out|parameters in:out|flags|file|index|id
  if(NOT status EQUAL 0 OR NOT answer MATCHES "^${kind}\\|Vaskel2\\|2:2\\|0:0\\|2:0\\|[^|]*RT[^|]*\\|")
    message(FATAL_ERROR "Qtractor's scanner on ${${kind}} (${status}): '${answer}' ${errors}")
  endif()
  message(STATUS "${kind}: ${answer}")
endforeach()
