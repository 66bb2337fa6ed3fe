# Compiler settings shared by every target of the project.
#
# Results of the imaging code must not depend on the machine that built it: no FMA
# contraction, no unsafe floating-point shortcuts, and no instruction set beyond the x86-64
# baseline for the whole build (kernels pick faster paths per function at run time).

if(NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    message(FATAL_ERROR "VyroVideo builds with g++ or clang++ only")
endif()

add_compile_options(-Wall -Wextra -ffp-contract=off)

# Log lines of critical messages name their source file, line and function; Qt fills
# those in only with this defined, which it otherwise does for debug builds alone.
add_compile_definitions(QT_MESSAGELOGCONTEXT)
# ...and name it relative to the source root, not where the build machine kept it. A
# compiler cache with a base directory passes the sources relative to the build directory,
# where Ninja runs every compile; that spelling is mapped too.
add_compile_options("-fmacro-prefix-map=${PROJECT_SOURCE_DIR}/=")
file(RELATIVE_PATH _vyro_source_from_build "${CMAKE_BINARY_DIR}" "${PROJECT_SOURCE_DIR}")
string(REGEX REPLACE "/+$" "" _vyro_source_from_build "${_vyro_source_from_build}")
if(_vyro_source_from_build AND NOT IS_ABSOLUTE "${_vyro_source_from_build}")
    add_compile_options("-fmacro-prefix-map=${_vyro_source_from_build}/=")
endif()

# The default build type gets -O2 (CMake's Release default is -O3).
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG" CACHE STRING "" FORCE)
set(CMAKE_C_FLAGS_RELEASE "-O2 -DNDEBUG" CACHE STRING "" FORCE)
set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O2 -g -DNDEBUG" CACHE STRING "" FORCE)

# Checked on what the compiler makes of the flags rather than on their spelling, so any
# route to relaxed maths or a processor-specific baseline is caught.
include(CheckCXXSourceCompiles)
check_cxx_source_compiles([=[
#if defined(__FAST_MATH__) || defined(__FMA__) || defined(__AVX__)
#error flags make results depend on the build machine
#endif
int main() { return 0; }
]=] VYRO_MACHINE_INDEPENDENT_FLAGS)
if(NOT VYRO_MACHINE_INDEPENDENT_FLAGS)
    message(FATAL_ERROR "The compiler flags enable relaxed floating-point maths or an "
                        "instruction set beyond the x86-64 baseline: ${CMAKE_CXX_FLAGS}")
endif()

set(VYRO_SANITIZE "" CACHE STRING
    "Sanitizer build: empty, 'address' (ASan+UBSan), 'thread' (TSan) or 'fuzzer' (ASan+UBSan with libFuzzer coverage, clang only; adds the fuzz targets)")
set_property(CACHE VYRO_SANITIZE PROPERTY STRINGS "" address thread fuzzer)

if(VYRO_SANITIZE STREQUAL "address" OR VYRO_SANITIZE STREQUAL "fuzzer")
    set(_vyro_san -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
elseif(VYRO_SANITIZE STREQUAL "thread")
    set(_vyro_san -fsanitize=thread -fno-omit-frame-pointer)
elseif(NOT VYRO_SANITIZE STREQUAL "")
    message(FATAL_ERROR "VYRO_SANITIZE must be empty, 'address', 'thread' or 'fuzzer', not '${VYRO_SANITIZE}'")
endif()

if(VYRO_SANITIZE STREQUAL "fuzzer")
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "VYRO_SANITIZE=fuzzer needs clang (libFuzzer)")
    endif()
    # Coverage for libFuzzer in every library; only the fuzz targets link its main.
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()

if(_vyro_san)
    # Line tables are all a sanitizer report needs, and cost far less to build than -g.
    add_compile_options(${_vyro_san} -g1)
    add_link_options(${_vyro_san})
    # GCC announces the sanitizer to the code with these macros, clang only through
    # __has_feature; code and tests that adapt to a sanitizer read the macros.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        if(_vyro_san MATCHES "address")
            add_compile_definitions(__SANITIZE_ADDRESS__)
        else()
            add_compile_definitions(__SANITIZE_THREAD__)
        endif()
    endif()
endif()
