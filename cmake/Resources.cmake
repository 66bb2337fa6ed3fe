# vyro_compile_resources(<name> PREFIX <prefix> [BINARY] FILES <alias>=<path>... OUT <var>)
#   Writes a resource list naming each file under <prefix>/<alias> and compiles it with
#   rcc under the resource name <name> (for Q_INIT_RESOURCE(<name>)). The files may be
#   generated; they are built before the list is compiled. <var> receives the C++ source,
#   or with BINARY the path of a bundle file <name>.rcc for QResource::registerResource.
#   The compression is pinned, since rcc's default differs between toolkit builds.
function(vyro_compile_resources name)
    cmake_parse_arguments(ARG "BINARY" "PREFIX;OUT" "FILES" ${ARGN})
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
    if(ARG_BINARY)
        set(out "${CMAKE_CURRENT_BINARY_DIR}/${name}.rcc")
        set(mode --binary)
    else()
        set(out "${CMAKE_CURRENT_BINARY_DIR}/qrc_${name}.cpp")
        set(mode "")
    endif()
    add_custom_command(OUTPUT "${out}"
        COMMAND Qt5::rcc ${mode} --name ${name} --compress-algo zlib "${qrc}" -o "${out}"
        DEPENDS "${qrc}" ${depends}
        VERBATIM)
    set(${ARG_OUT} "${out}" PARENT_SCOPE)
endfunction()
