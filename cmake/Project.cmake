# Shared build settings for the project's own targets.

set(PELLORAN_SANITIZE "" CACHE STRING "Sanitizers to build with: empty, address,undefined or thread")

if(PELLORAN_SANITIZE)
  add_compile_options(-fsanitize=${PELLORAN_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=${PELLORAN_SANITIZE})
endif()

# Warnings are errors in our own code, never in third-party headers.
function(pelloran_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
endfunction()

# A library from every .cpp under the given folders (relative to the caller).
function(pelloran_library target)
  cmake_parse_arguments(ARG "" "" "DIRS" ${ARGN})
  set(sources)
  foreach(dir ${ARG_DIRS})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  add_library(${target} STATIC ${sources})
  pelloran_warnings(${target})
endfunction()

# One test program per folder of tests; every test case runs in its own
# process, so process-wide singletons never leak between cases.
function(pelloran_test_dir name dir)
  cmake_parse_arguments(ARG "" "" "LIBS;LABELS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  pelloran_warnings(${name})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} pelloran_testsupport GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES ENVIRONMENT "PELLORAN_SOURCE_DIR=${PROJECT_SOURCE_DIR}" LABELS "${ARG_LABELS}"
    DISCOVERY_TIMEOUT 60)
  # The ThreadSanitizer run builds and runs only the programs labelled "threads".
  if("threads" IN_LIST ARG_LABELS)
    add_dependencies(threaded_tests ${name})
  endif()
endfunction()
