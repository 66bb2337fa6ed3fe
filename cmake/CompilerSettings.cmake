# Compiler settings shared by every target of the project.
#
# Results of the imaging code must not depend on the machine that built it:
# no FMA contraction, no fast-math, no -march=native.

if(NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    message(FATAL_ERROR "VyroVideo builds with g++ or clang++ only")
endif()

add_compile_options(-Wall -Wextra -ffp-contract=off)

# Log lines of critical messages name their source file, line and function; Qt fills
# those in only with this defined, which it otherwise does for debug builds alone.
add_compile_definitions(QT_MESSAGELOGCONTEXT)

# The default build type gets -O2 (CMake's Release default is -O3).
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG" CACHE STRING "" FORCE)
set(CMAKE_C_FLAGS_RELEASE "-O2 -DNDEBUG" CACHE STRING "" FORCE)
set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O2 -g -DNDEBUG" CACHE STRING "" FORCE)

foreach(flag IN ITEMS CMAKE_CXX_FLAGS CMAKE_C_FLAGS)
    if("${${flag}}" MATCHES "-ffast-math|-march=native|-Ofast")
        message(FATAL_ERROR "${flag} contains a flag that makes results machine-dependent: ${${flag}}")
    endif()
endforeach()

set(VYRO_SANITIZE "" CACHE STRING "Sanitizer build: empty, 'address' (ASan+UBSan) or 'thread' (TSan)")
set_property(CACHE VYRO_SANITIZE PROPERTY STRINGS "" address thread)

if(VYRO_SANITIZE STREQUAL "address")
    set(_vyro_san -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
elseif(VYRO_SANITIZE STREQUAL "thread")
    set(_vyro_san -fsanitize=thread -fno-omit-frame-pointer)
elseif(NOT VYRO_SANITIZE STREQUAL "")
    message(FATAL_ERROR "VYRO_SANITIZE must be empty, 'address' or 'thread', not '${VYRO_SANITIZE}'")
endif()

if(_vyro_san)
    # Line tables are all a sanitizer report needs, and cost far less to build than -g.
    add_compile_options(${_vyro_san} -g1)
    add_link_options(${_vyro_san})
endif()
