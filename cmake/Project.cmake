# Shared build settings for the project's own targets.

set(PELLORAN_SANITIZE "" CACHE STRING "Sanitizers to build with: empty, address,undefined or thread")

# Line tables are all that backtraces and sanitizer reports read; full debug
# info costs a third of the compile time of a unit and most of its link.
add_compile_options($<$<CONFIG:RelWithDebInfo>:-g1>)

# Sources silence some of gcc's warnings by name; clang need not know them.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  add_compile_options(-Wno-unknown-warning-option)
endif()

# -O1 finds the same faults as -O2 at a fraction of the compile time.
set(PELLORAN_SANITIZE_OPTIMIZE -O1 CACHE STRING "Optimization of the libraries in a sanitizer build")
if(PELLORAN_SANITIZE)
  add_compile_options(-fsanitize=${PELLORAN_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=undefined
                      $<$<NOT:$<CONFIG:Debug>>:${PELLORAN_SANITIZE_OPTIMIZE}>)
  add_link_options(-fsanitize=${PELLORAN_SANITIZE})
endif()

# Test code is read, not timed. gcc's -Og compiles it as fast as -O0 and keeps
# it debuggable; clang's -Og is its -O1, whose passes cost two to three times
# its -O0 over instrumented code.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  set(PELLORAN_TEST_OPTIMIZE -O0)
else()
  set(PELLORAN_TEST_OPTIMIZE -Og)
endif()

# Every program allocates through mimalloc: bursts of heap traffic (100,000
# delayed performs) cost 1.2x asio's timers with it and 1.7x with the C
# library's heap, which keeps growing and trimming; whole runs of the timer
# and store benchmarks cost the same with either, and 1.2x with jemalloc
# (bench/allocators.sh). Sanitizer builds, the fuzz targets' among them, keep their own allocator.
# HeapOptions.cpp keeps freed memory half a second before it goes back.
if(NOT PELLORAN_SANITIZE)
  find_library(PELLORAN_MIMALLOC NAMES mimalloc REQUIRED)
  find_path(PELLORAN_MIMALLOC_INCLUDE mimalloc.h REQUIRED)
  add_library(pelloran_heap_options OBJECT ${CMAKE_CURRENT_LIST_DIR}/HeapOptions.cpp)
  target_include_directories(pelloran_heap_options SYSTEM PRIVATE ${PELLORAN_MIMALLOC_INCLUDE})
  link_libraries(${PELLORAN_MIMALLOC} pelloran_heap_options)
endif()

# lld links the test programs several times faster than ld.bfd.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld PELLORAN_HAVE_LLD)
if(PELLORAN_HAVE_LLD)
  add_link_options(-fuse-ld=lld)
endif()
# Every program carries its debug information compressed: a test program
# links the whole application, and its uncompressed sections take two thirds
# of a build tree's disk.
add_link_options(LINKER:--compress-debug-sections=zlib)

# GModule's pkg-config file (reached through the UPnP stack's) asks every
# program to export all its symbols, for plug-ins none of ours loads: that
# keeps every function alive past --gc-sections, so a program binds every
# shared library the platform layer links and starts slower. Dropped here.
function(pelloran_drop_export_dynamic imported)
  get_target_property(options ${imported} INTERFACE_LINK_OPTIONS)
  if(options)
    list(REMOVE_ITEM options "-Wl,--export-dynamic")
    set_target_properties(${imported} PROPERTIES INTERFACE_LINK_OPTIONS "${options}")
  endif()
endfunction()

# An extension's program: it keeps only the code it reaches (our libraries
# have a section per function) and binds only the shared libraries that code
# calls. Without it the file provider bound all 150 of the platform layer's,
# the media stack's among them, which cost 30 MiB of its memory before it did
# anything.
function(pelloran_extension_program target)
  pelloran_warnings(${target})
  target_link_options(${target} PRIVATE LINKER:--gc-sections LINKER:--as-needed)
endfunction()

# Standard headers most units read, compiled once per target. Only headers
# outside the project go here: a change to one of ours must rebuild only the
# units that include it.
set(PELLORAN_PCH_HEADERS
    <algorithm> <atomic> <chrono> <cstdint> <functional> <map> <memory> <mutex> <optional> <string>
    <string_view> <unordered_map> <variant> <vector>)

# Warnings are errors in our own code, never in third-party headers.
function(pelloran_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
endfunction()

# Trees configured when a batch held 8 files keep that size in their cache;
# they take the present sizes once, so that a clash the batches of a cold
# build meet shows in every tree.
if(NOT DEFINED CACHE{PELLORAN_BATCHES_RESIZED})
  foreach(var PELLORAN_LIBRARY_BATCH PELLORAN_TEST_BATCH)
    if(DEFINED CACHE{${var}} AND "$CACHE{${var}}" STREQUAL "8")
      unset(${var} CACHE)
    endif()
  endforeach()
  set(PELLORAN_BATCHES_RESIZED ON CACHE INTERNAL "")
endif()

# Library sources compiled as one unit; 1 compiles each on its own. A batch
# of 16 costs three quarters of two of 8: the headers and the inline code
# they bring are compiled once for twice the files.
set(PELLORAN_LIBRARY_BATCH 16 CACHE STRING "Library sources compiled as one unit")

# The settings every library of ours shares: warnings, a section per
# function, the standard headers precompiled, and batches.
function(pelloran_library_target target)
  add_library(${target} STATIC ${ARGN})
  pelloran_warnings(${target})
  # A section per function and object, so that a program linked with
  # --gc-sections keeps only the code it reaches and needs only the shared
  # libraries that code calls.
  target_compile_options(${target} PRIVATE -ffunction-sections -fdata-sections)
  target_precompile_headers(${target} PRIVATE ${PELLORAN_PCH_HEADERS})
  # Most of a unit's compile time goes to the headers it reads; compiled in
  # batches, a batch reads them once (pelloran_library_apart below).
  if(PELLORAN_LIBRARY_BATCH GREATER 1)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${PELLORAN_LIBRARY_BATCH})
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

# A library from every .cpp under the given folders (relative to the caller),
# none when there are none. Its users include its headers from the project
# root ("platform/foundation/Value.h"), but its include directory holds only
# a link to the caller's folder: a library reaches only the folders of the
# libraries it links.
function(pelloran_library target)
  cmake_parse_arguments(ARG "" "" "DIRS" ${ARGN})
  set(sources)
  foreach(dir ${ARG_DIRS})
    get_filename_component(path ${dir} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${path}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  if(NOT sources)
    return()
  endif()
  pelloran_library_target(${target} ${sources})
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  set(include ${PROJECT_BINARY_DIR}/include/${target})
  file(MAKE_DIRECTORY ${include})
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${include}/${folder} SYMBOLIC)
  target_include_directories(${target} PUBLIC ${include})
endfunction()

# A floor of the application: a library of the given folders and files
# (relative to the caller) that exports exactly those, at their place under
# the project root ("app/foundation/VLFileLog.h", "app/toolkit/UIColor_Additions.h").
# A unit of a floor, or of a program linking it, reaches only what the floors
# below it and itself export: an include of a higher floor fails to compile.
#   DIRS   folders, every .cpp and header under them
#   FILES  single files of a folder shared between floors (headers and sources)
#   LIBS   the floors and libraries below it
# Without sources the floor is an interface library over what it links.
function(pelloran_floor target)
  cmake_parse_arguments(ARG "" "" "DIRS;FILES;LIBS" ${ARGN})
  set(sources)
  set(include ${PROJECT_BINARY_DIR}/include/${target})
  # Made anew at each configuration, so that a file moved to another floor
  # leaves no link behind.
  file(REMOVE_RECURSE ${include})
  file(MAKE_DIRECTORY ${include})
  foreach(entry ${ARG_DIRS} ${ARG_FILES})
    get_filename_component(path ${entry} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${path})
    if(path MATCHES "\\.cpp$")
      list(APPEND sources ${path})
      continue()
    endif()
    get_filename_component(parent ${include}/${relative} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${path} ${include}/${relative} SYMBOLIC)
    if(IS_DIRECTORY ${path})
      file(GLOB_RECURSE found CONFIGURE_DEPENDS ${path}/*.cpp)
      list(APPEND sources ${found})
    endif()
  endforeach()
  if(sources)
    pelloran_library_target(${target} ${sources})
    target_include_directories(${target} PUBLIC ${include})
    target_link_libraries(${target} PUBLIC ${ARG_LIBS})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${include})
    target_link_libraries(${target} INTERFACE ${ARG_LIBS})
  endif()
endfunction()

# Library files (relative to the calling folder) that compile on their own,
# outside the batches: their file-local helpers have the names of another
# file's of the same library. Every other file must compile beside all the
# others of its library, as with pelloran_test_apart.
function(pelloran_library_apart)
  foreach(file ${ARGN})
    set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/${file} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
endfunction()

# Test sources compiled as one unit: most programs are one batch, which costs
# two thirds of batches of 8 (GoogleTest's and the std library's templates
# are made once).
set(PELLORAN_TEST_BATCH 32 CACHE STRING "Test sources compiled as one unit")

# Test files (relative to tests/) that compile on their own, outside the
# batches: their helpers have the names of another file's of the same
# program. Every other file of a program must compile beside all the others
# (a batch may hold any of them): a new clash is a compile error, mended by
# naming the new helpers apart or listing the file here.
function(pelloran_test_apart)
  foreach(file ${ARGN})
    set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/${file} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
endfunction()

# A test suite's cases run in one process, one after another: under the
# sanitizers a process start costs more than most cases. The cases of a suite
# share its process-wide singletons, so each leaves them as it found them; the
# suites named here, whose cases cannot, run each case in a process of its own.
function(pelloran_tests_alone program)
  set_property(TARGET ${program} APPEND PROPERTY PELLORAN_TESTS_ALONE ${ARGN})
endfunction()

# The suites named here drive outside programs whose pace a full machine
# starves (a media renderer playing in real time): CTest runs them while
# nothing else runs.
function(pelloran_tests_serial program)
  set_property(TARGET ${program} APPEND PROPERTY PELLORAN_TESTS_SERIAL ${ARGN})
endfunction()

option(PELLORAN_TESTS_PER_CASE "Run every test case in a process of its own" OFF)
set(PELLORAN_TEST_SUITES_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/TestSuites.cmake)

# One test program per folder of tests, a CTest entry per suite (above).
# SUPPORT names the test helpers it links (default: those over the platform layer).
function(pelloran_test_dir name dir)
  cmake_parse_arguments(ARG "" "" "LIBS;LABELS;SUPPORT;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
  # EXCLUDE: folders (relative to tests/) of a library the program links instead.
  foreach(folder ${ARG_EXCLUDE})
    list(FILTER sources EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${folder}/")
  endforeach()
  if(NOT sources)
    return()
  endif()
  if(NOT ARG_SUPPORT)
    set(ARG_SUPPORT pelloran_testsupport)
  endif()
  add_executable(${name} ${sources})
  pelloran_warnings(${name})
  # Most of a test file's compile time goes to the headers it reads (GoogleTest
  # and the code under test) and the inline code they bring: compiled in
  # batches, a batch pays for them once. Fixtures in unnamed namespaces are
  # then in an included file, which is what GCC's subobject warning is about.
  set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${PELLORAN_TEST_BATCH})
  target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
  target_compile_options(${name} PRIVATE $<$<NOT:$<CONFIG:Debug>>:${PELLORAN_TEST_OPTIMIZE}>)
  # One precompiled header serves every test program (tests/CMakeLists.txt).
  target_precompile_headers(${name} REUSE_FROM pelloran_test_pch)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} ${ARG_SUPPORT} GTest::gmock GTest::gtest_main)
  # Most of a sanitizer process's start is the loader's: relocating a position
  # independent program (850,000 relocations under AddressSanitizer) and
  # binding every shared library the platform layer links, used or not. A
  # test program is never loaded at a random address, and it loads only the
  # libraries its code calls.
  target_link_options(${name} PRIVATE -no-pie LINKER:--as-needed)
  # Helpers of other test folders are included as "tests/...", without the
  # project root on the path.
  set(include ${PROJECT_BINARY_DIR}/include/tests)
  file(MAKE_DIRECTORY ${include})
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/tests ${include}/tests SYMBOLIC)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests ${include})
  # The CTest entries are written once the program links, from its own list
  # of tests (cmake/TestSuites.cmake).
  set(tests_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_tests.cmake)
  string(REPLACE ";" "," labels "${ARG_LABELS}")
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -D PROGRAM=$<TARGET_FILE:${name}> -D WORKING_DIR=${CMAKE_CURRENT_BINARY_DIR}
            -D CTEST_FILE=${tests_file} -D ENVIRONMENT=PELLORAN_SOURCE_DIR=${PROJECT_SOURCE_DIR}
            -D LABELS=${labels} -D PER_CASE=${PELLORAN_TESTS_PER_CASE} -D TIMEOUT=60
            "-D ALONE=$<JOIN:$<TARGET_PROPERTY:${name},PELLORAN_TESTS_ALONE>,$<COMMA>>"
            "-D SERIAL=$<JOIN:$<TARGET_PROPERTY:${name},PELLORAN_TESTS_SERIAL>,$<COMMA>>"
            -P ${PELLORAN_TEST_SUITES_SCRIPT}
    VERBATIM)
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_include.cmake)
  file(WRITE ${include_file}
    "if(EXISTS [==[${tests_file}]==])\n"
    "  include([==[${tests_file}]==])\n"
    "else()\n"
    "  add_test(${name}_NOT_BUILT ${name}_NOT_BUILT)\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
  # The ThreadSanitizer run builds and runs only the programs labelled "threads".
  if("threads" IN_LIST ARG_LABELS)
    add_dependencies(threaded_tests ${name})
  endif()
endfunction()
