# Helpers for test and benchmark programs.
#
# vyro_add_gtest(<target> LABEL <area> SOURCES ... [LIBS ...] [ENVIRONMENT ...]
#                [PROPERTIES ...] [TIMEOUT s])
#   ENVIRONMENT takes any number of NAME=value entries; PROPERTIES values must be
#   single words (a list value would be split by gtest_discover_tests).
#   A GoogleTest program whose tests are registered one by one with CTest and
#   labelled with the area (vrpc, imaging, framework, style, server, ofx, e2e).
#   Discovery runs when CTest starts, so a build never executes test programs.
#   Every area also gets a target vyro_tests_<area> that builds just its tests,
#   which the sanitizer stages of scripts/test.sh use.
#
# vyro_add_benchmark(<target> SOURCES ... [LIBS ...])
#   A Google Benchmark program. Built by default, run only by the 'bench' target
#   (scripts/bench.sh), never by CTest. A program without a main of its own gets the
#   one of bench/runner, which honours the library's output flags; one with its own
#   main calls Kesto::Bench::runBenchmarks.

set(VYRO_TEST_AREAS vrpc imaging framework style server ofx e2e)
foreach(area IN LISTS VYRO_TEST_AREAS)
    add_custom_target(vyro_tests_${area})
endforeach()

function(vyro_add_gtest target)
    cmake_parse_arguments(ARG "" "LABEL;TIMEOUT" "SOURCES;LIBS;ENVIRONMENT;PROPERTIES" ${ARGN})
    if(NOT ARG_LABEL IN_LIST VYRO_TEST_AREAS)
        message(FATAL_ERROR "vyro_add_gtest(${target}): LABEL must be one of ${VYRO_TEST_AREAS}")
    endif()
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 300)
    endif()
    add_executable(${target} ${ARG_SOURCES})
    target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gmock GTest::gtest_main Threads::Threads)
    # The code under test is in the libraries, optimised as shipped; optimising the test
    # sources themselves (GoogleTest's macros expand to a lot of code) took about half of
    # every build's compile time for no gain. The imaging tests keep -O2: their reference
    # forms of the algorithms are compiled in them and run on whole frames.
    if(NOT ARG_LABEL STREQUAL "imaging")
        target_compile_options(${target} PRIVATE -O0)
    endif()
    gtest_discover_tests(${target}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        TEST_LIST ${target}_TESTS
        PROPERTIES
            TIMEOUT ${ARG_TIMEOUT}
            ${ARG_PROPERTIES})
    # List values do not survive gtest_discover_tests' PROPERTIES, so the labels and the
    # environment are set by a script that CTest includes after the discovered tests.
    set(env "QT_QPA_PLATFORM=offscreen" ${ARG_ENVIRONMENT})
    set(props_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_properties.cmake")
    file(WRITE "${props_file}"
        "foreach(test IN LISTS ${target}_TESTS)\n"
        "    set_tests_properties(\"\${test}\" PROPERTIES LABELS \"${ARG_LABEL}\" ENVIRONMENT \"${env}\")\n"
        "endforeach()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${props_file}")
    add_dependencies(vyro_tests_${ARG_LABEL} ${target})
endfunction()

if(NOT TARGET bench)
    add_custom_target(bench COMMENT "Running the benchmarks")
endif()

function(vyro_add_benchmark target)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${target} ${ARG_SOURCES})
    target_link_libraries(${target} PRIVATE ${ARG_LIBS} vyro_bench_main benchmark::benchmark Threads::Threads)
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bench")
    add_custom_target(run_${target}
        COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen $<TARGET_FILE:${target}>
                --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
        DEPENDS ${target}
        USES_TERMINAL)
    add_dependencies(bench run_${target})
endfunction()
