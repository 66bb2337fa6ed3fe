# The OpenFX bundle of the two deliverables:
#
#   VyroVideo.ofx.bundle/Contents/Linux-x86-64/VyroVideo.ofx          (the plug-in)
#   VyroVideo.ofx.bundle/Contents/Resources/VyroVideoMain.app/
#                        Contents/Linux-x86-64/VyroVideoMain          (the render server)
#
# It is assembled in the build tree as the targets build, so tests load the real
# bundle, and `cmake --install` copies the same layout into the host's plug-in
# directory.

set(VYRO_OFX_INSTALL_DIR "/usr/OFX/Plugins" CACHE PATH
    "OpenFX plug-in directory that 'cmake --install' copies the bundle into")

set(VYRO_BUNDLE_NAME "VyroVideo.ofx.bundle")
set(VYRO_BUNDLE_DIR "${CMAKE_BINARY_DIR}/${VYRO_BUNDLE_NAME}")
set(VYRO_BUNDLE_ARCH "Linux-x86-64")
set(VYRO_PLUGIN_SUBDIR "Contents/${VYRO_BUNDLE_ARCH}")
set(VYRO_SERVER_SUBDIR "Contents/Resources/VyroVideoMain.app/Contents/${VYRO_BUNDLE_ARCH}")

# The plug-in: a shared object named VyroVideo.ofx that exports only the two
# OpenFX entry points and never links against Qt.
function(vyro_bundle_plugin target)
    set_target_properties(${target} PROPERTIES
        PREFIX ""
        OUTPUT_NAME "VyroVideo"
        SUFFIX ".ofx"
        CXX_VISIBILITY_PRESET hidden
        C_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON
        LIBRARY_OUTPUT_DIRECTORY "${VYRO_BUNDLE_DIR}/${VYRO_PLUGIN_SUBDIR}")
    target_link_options(${target} PRIVATE
        "-Wl,--version-script=${PROJECT_SOURCE_DIR}/cmake/ofx_exports.map"
        "-Wl,--no-undefined")
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${PROJECT_SOURCE_DIR}/cmake/ofx_exports.map")
    # Fails the build if anything pulled Qt into the plug-in.
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${CMAKE_COMMAND} -DFILE=$<TARGET_FILE:${target}> -P "${PROJECT_SOURCE_DIR}/cmake/CheckNoQt.cmake"
        VERBATIM)
    install(TARGETS ${target}
        LIBRARY DESTINATION "${VYRO_OFX_INSTALL_DIR}/${VYRO_BUNDLE_NAME}/${VYRO_PLUGIN_SUBDIR}")
endfunction()

# The render server executable inside the plug-in bundle's resources.
function(vyro_bundle_server target)
    set_target_properties(${target} PROPERTIES
        OUTPUT_NAME "VyroVideoMain"
        RUNTIME_OUTPUT_DIRECTORY "${VYRO_BUNDLE_DIR}/${VYRO_SERVER_SUBDIR}")
    install(TARGETS ${target}
        RUNTIME DESTINATION "${VYRO_OFX_INSTALL_DIR}/${VYRO_BUNDLE_NAME}/${VYRO_SERVER_SUBDIR}")
endfunction()
