# Run as a post-build step: fails when the plug-in at FILE depends on a Qt library.
execute_process(COMMAND ldd "${FILE}" OUTPUT_VARIABLE deps RESULT_VARIABLE rc)
if(deps MATCHES "libQt")
    message(FATAL_ERROR "${FILE} links against Qt; the plug-in must not:\n${deps}")
endif()
