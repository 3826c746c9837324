# The libFuzzer configuration (scripts/fuzz): clang, every library built with
# fuzzer coverage, AddressSanitizer and UBSan; only the fuzz targets and the
# libraries they link are built.

if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "PELLORAN_FUZZ needs clang (CC=clang CXX=clang++)")
endif()

add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                    -fno-omit-frame-pointer)
add_link_options(-fsanitize=address,undefined)
# Sources silence some of gcc's warnings by name; clang need not know them.
add_compile_options(-Wno-unknown-warning-option)

add_custom_target(fuzz_targets)
set(PELLORAN_FUZZ_LIST ${CMAKE_BINARY_DIR}/fuzz-targets.txt)
file(WRITE ${PELLORAN_FUZZ_LIST} "")

# The application's parsers are fuzzed on their own source files (SOURCES,
# relative to the project root) over the platform layer: the fuzz build then
# compiles none of the rest of the application.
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
