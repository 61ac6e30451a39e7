# Functions every component calls: one deliverable is one target.

# Adds each listed subfolder that holds a CMakeLists.txt.
function(vrdn_add_components)
    foreach(dir IN LISTS ARGN)
        if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
            add_subdirectory(${dir})
        endif()
    endforeach()
endfunction()

# Warnings and the like for a target of our own code.
function(vrdn_target_defaults target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wformat=2)
    if(VRDN_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()

# vrdn_add_shared_library(name OUTPUT_NAME out SOURCES ... [NO_VERSION])
# A shared deliverable; its version table is generated unless NO_VERSION.
function(vrdn_add_shared_library name)
    cmake_parse_arguments(ARG "NO_VERSION" "OUTPUT_NAME" "SOURCES" ${ARGN})
    add_library(${name} SHARED ${ARG_SOURCES})
    if(ARG_OUTPUT_NAME)
        set_target_properties(${name} PROPERTIES OUTPUT_NAME ${ARG_OUTPUT_NAME})
    endif()
    vrdn_target_defaults(${name})
    if(NOT ARG_NO_VERSION)
        vrdn_version_table(${name})
    endif()
endfunction()

# vrdn_add_static_library(name SOURCES ...): position-independent, so shared
# libraries can take it in.
function(vrdn_add_static_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    vrdn_target_defaults(${name})
endfunction()

# vrdn_add_program(name [OUTPUT_NAME out] SOURCES ... [NO_VERSION])
function(vrdn_add_program name)
    cmake_parse_arguments(ARG "NO_VERSION" "OUTPUT_NAME" "SOURCES" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    if(ARG_OUTPUT_NAME)
        set_target_properties(${name} PROPERTIES OUTPUT_NAME ${ARG_OUTPUT_NAME})
    endif()
    vrdn_target_defaults(${name})
    if(NOT ARG_NO_VERSION)
        vrdn_version_table(${name})
    endif()
endfunction()

# The headers nearly every test source includes, parsed once for all test
# programs. GCC takes a precompiled header only when the code model matches,
# and Qt asks for -fPIC, so every test program compiles with -fPIC; a header
# that does not fit fails the build (-Winvalid-pch with -Werror).
set(VRDN_TEST_PCH_HEADERS <algorithm> <array> <atomic> <chrono> <cstdint> <cstdio> <cstring> <filesystem>
    <fstream> <functional> <map> <memory> <mutex> <sstream> <string> <thread> <vector> <gtest/gtest.h>)

# Test sources are compiled without optimisation in the sanitized tree: the
# code under test keeps its -O1, and the sanitizers check -O0 code just as
# well, but gtest's templates compile about a third faster.
if(VRDN_SANITIZE)
    set(VRDN_TEST_COMPILE_OPTIONS -O0)
endif()

function(vrdn_test_pch name)
    if(NOT VRDN_TEST_PCH)
        return()
    endif()
    if(NOT TARGET vrdn_test_pch)
        set(main ${CMAKE_BINARY_DIR}/vrdn_test_pch.cpp)
        file(CONFIGURE OUTPUT ${main} CONTENT "int main() { return 0; }\n")
        add_executable(vrdn_test_pch EXCLUDE_FROM_ALL ${main})
        vrdn_target_defaults(vrdn_test_pch)
        target_compile_options(vrdn_test_pch PRIVATE -fPIC ${VRDN_TEST_COMPILE_OPTIONS})
        target_link_libraries(vrdn_test_pch PRIVATE GTest::gtest Threads::Threads)
        target_precompile_headers(vrdn_test_pch PRIVATE ${VRDN_TEST_PCH_HEADERS})
    endif()
    target_compile_options(${name} PRIVATE -fPIC)
    target_precompile_headers(${name} REUSE_FROM vrdn_test_pch)
endfunction()

# vrdn_add_tests(name SOURCES ... [LIBS ...] [TIMEOUT seconds])
# One GoogleTest program in build*/tests; every case runs as its own CTest
# test (its own process), so process-wide state never leaks between cases.
function(vrdn_add_tests name)
    if(NOT VRDN_TESTS)
        return()
    endif()
    cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    vrdn_target_defaults(${name})
    target_compile_options(${name} PRIVATE ${VRDN_TEST_COMPILE_OPTIONS})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} vrdn_test_support GTest::gmock GTest::gtest
        GTest::gtest_main Threads::Threads)
    vrdn_test_pch(${name})
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 120)
    endif()
    # Cases are named by index: printed parameter values can hold addresses.
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES PROPERTIES TIMEOUT ${ARG_TIMEOUT})
endfunction()
