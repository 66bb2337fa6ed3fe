# vyro_compile_resources(<name> PREFIX <prefix> FILES <alias>=<path>... OUT <var>)
#   Writes a resource list naming each file under <prefix>/<alias> and compiles it with
#   rcc under the resource name <name> (for Q_INIT_RESOURCE(<name>)). The files may be
#   generated; they are built before the list is compiled. <var> receives the C++ source.
#   The compression is pinned, since rcc's default differs between toolkit builds.
function(vyro_compile_resources name)
    cmake_parse_arguments(ARG "" "PREFIX;OUT" "FILES" ${ARGN})
    set(entries "")
    set(depends "")
    foreach(pair IN LISTS ARG_FILES)
        string(FIND "${pair}" "=" split)
        string(SUBSTRING "${pair}" 0 ${split} alias)
        math(EXPR begin "${split} + 1")
        string(SUBSTRING "${pair}" ${begin} -1 path)
        string(APPEND entries "        <file alias=\"${alias}\">${path}</file>\n")
        list(APPEND depends "${path}")
    endforeach()
    set(qrc "${CMAKE_CURRENT_BINARY_DIR}/${name}.qrc")
    file(CONFIGURE OUTPUT "${qrc}" CONTENT
"<!DOCTYPE RCC>
<RCC version=\"1.0\">
    <qresource prefix=\"${ARG_PREFIX}\">
${entries}    </qresource>
</RCC>
")
    set(cpp "${CMAKE_CURRENT_BINARY_DIR}/qrc_${name}.cpp")
    add_custom_command(OUTPUT "${cpp}"
        COMMAND Qt5::rcc --name ${name} --compress-algo zlib "${qrc}" -o "${cpp}"
        DEPENDS "${qrc}" ${depends}
        VERBATIM)
    set(${ARG_OUT} "${cpp}" PARENT_SCOPE)
endfunction()
