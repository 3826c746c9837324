# The libFuzzer targets of a clang AddressSanitizer build (scripts/fuzz).
# The units a fuzz target runs carry the fuzzer's coverage: its own sources
# and those of the libraries of ours it links (pf, kesp), which serve the
# tests too; the sanitizer runtime answers the hooks with nothing in programs
# that link no fuzzer. Test code and the libraries no fuzz target links go
# without: the instrumentation costs a test unit a quarter of its compile time.
set(PELLORAN_FUZZ_COVERAGE -fsanitize=fuzzer-no-link)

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
  target_compile_options(fuzz_${name} PRIVATE ${PELLORAN_FUZZ_COVERAGE})
  set_target_properties(fuzz_${name} PROPERTIES OUTPUT_NAME ${name} RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
  target_include_directories(fuzz_${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(fuzz_${name} PRIVATE ${ARG_LIBS})
  foreach(lib ${ARG_LIBS})
    get_target_property(imported ${lib} IMPORTED)
    if(NOT imported)
      target_compile_options(${lib} PRIVATE ${PELLORAN_FUZZ_COVERAGE})
    endif()
  endforeach()
  target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  add_dependencies(fuzz_targets fuzz_${name})
  file(APPEND ${PELLORAN_FUZZ_LIST} "${name}\n")
endfunction()
