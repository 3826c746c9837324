# The libFuzzer targets of a clang AddressSanitizer build (scripts/fuzz):
# every unit carries the fuzzer's coverage, whose hooks the sanitizer runtime
# answers with nothing in programs that link no fuzzer.

add_compile_options(-fsanitize=fuzzer-no-link)

add_custom_target(fuzz_targets)
set(PELLORAN_FUZZ_LIST ${CMAKE_BINARY_DIR}/fuzz-targets.txt)
file(WRITE ${PELLORAN_FUZZ_LIST} "")

# The application's parsers are fuzzed on their own source files (SOURCES,
# relative to the project root) over the platform layer: a fuzz target then
# links none of the rest of the application.
find_package(ZLIB REQUIRED)

# pelloran_fuzz_target(<name> <Source>.cpp LIBS <libraries> [SOURCES <files>]):
# bin/<name>, whose seeds are tests/fuzz/corpus/<name>/; scripts/fuzz runs
# what is listed here.
function(pelloran_fuzz_target name source)
  cmake_parse_arguments(ARG "" "" "LIBS;SOURCES" ${ARGN})
  foreach(lib ${ARG_LIBS})
    if(NOT TARGET ${lib})
      return()
    endif()
  endforeach()
  list(TRANSFORM ARG_SOURCES PREPEND ${PROJECT_SOURCE_DIR}/)
  add_executable(fuzz_${name} ${source} ${ARG_SOURCES})
  pelloran_warnings(fuzz_${name})
  set_target_properties(fuzz_${name} PROPERTIES OUTPUT_NAME ${name} RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
  target_include_directories(fuzz_${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(fuzz_${name} PRIVATE ${ARG_LIBS})
  target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  add_dependencies(fuzz_targets fuzz_${name})
  file(APPEND ${PELLORAN_FUZZ_LIST} "${name}\n")
endfunction()
