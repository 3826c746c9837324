# Run after a test program links (cmake -P): lists its tests and writes the
# CTest file that registers them, one entry per test suite, which runs every
# case of the suite in one process. The suites named in ALONE (comma
# separated), and every suite when PER_CASE is set, get one entry per case.
#   -D PROGRAM=... -D WORKING_DIR=... -D CTEST_FILE=... -D ENVIRONMENT=...
#   -D LABELS=... -D ALONE=A,B -D SERIAL=A,B -D PER_CASE=ON|OFF -D TIMEOUT=seconds
# The suites named in SERIAL run while no other test does.
cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND "${PROGRAM}" --gtest_list_tests
  WORKING_DIRECTORY "${WORKING_DIR}" TIMEOUT ${TIMEOUT}
  OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --gtest_list_tests failed (${status}):\n${listing}")
endif()

string(REPLACE "," ";" alone "${ALONE}")
string(REPLACE "," ";" serial "${SERIAL}")
string(REPLACE "," ";" LABELS "${LABELS}")
# Each suite's kind (unit, peers, netns, browser, slow) is a label too.
include(${CMAKE_CURRENT_LIST_DIR}/TestKinds.cmake)
function(kind_of suite out)
  foreach(kind slow browser netns peers)
    if(suite IN_LIST PELLORAN_TEST_KIND_${kind})
      set(${out} ${kind} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out} unit PARENT_SCOPE)
endfunction()
# Brackets and semicolons appear only in the comments after parameterised
# names, which are dropped.
string(REGEX REPLACE "[][;]" "_" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")

set(suites)
set(suite)
foreach(line IN LISTS lines)
  if(line MATCHES "^Running main\\(\\)" OR line STREQUAL "")
    continue()
  endif()
  if(line MATCHES "^  ")
    string(REGEX REPLACE " *#.*" "" name "${line}")
    string(STRIP "${name}" name)
    list(APPEND cases_${suite} "${name}")
  else()
    string(REGEX REPLACE "\\. *(#.*)?$" "" name "${line}")
    # Names of parameterised suites hold slashes; variable names must not.
    string(MAKE_C_IDENTIFIER "${name}" suite)
    if(DEFINED name_${suite})
      message(FATAL_ERROR "${PROGRAM}: suites ${name} and ${name_${suite}} differ only in punctuation")
    endif()
    set(name_${suite} "${name}")
    list(APPEND suites "${suite}")
  endif()
endforeach()

# A suite whose every case skipped (nothing failed, nothing else printed after
# gtest's list of skipped cases) is reported as skipped; a case that skips
# beside others that pass leaves the suite passed.
set(all_skipped "\\[  PASSED  \\] 0 tests\\.\n\\[  SKIPPED \\] [0-9]+ tests?, listed below:\n(\\[  SKIPPED \\] [^\n]*\n)*$")

set(script "")
function(register test filter skip)
  set(alone_in_run "")
  if(name IN_LIST serial)
    set(alone_in_run " RUN_SERIAL TRUE")
  endif()
  # A home of the entry's own: what a test leaves outside a temporary home of its own (the
  # platform's default is under $HOME) reaches neither the user's home nor another test's.
  string(MAKE_C_IDENTIFIER "${test}" home)
  set(environment "${ENVIRONMENT};PELLORAN_HOME=${WORKING_DIR}/homes/${home}")
  kind_of("${name}" kind)
  set(labels ${LABELS} ${kind})
  string(APPEND script
    "add_test([==[${test}]==] [==[${PROGRAM}]==] [==[--gtest_filter=${filter}]==])\n"
    "set_tests_properties([==[${test}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKING_DIR}]==]"
    " ENVIRONMENT [==[${environment}]==] LABELS [==[${labels}]==] SKIP_REGULAR_EXPRESSION [==[${skip}]==]"
    "${alone_in_run})\n")
  set(script "${script}" PARENT_SCOPE)
endfunction()

foreach(suite IN LISTS suites)
  set(name "${name_${suite}}")
  if(PER_CASE OR name IN_LIST alone)
    foreach(case IN LISTS cases_${suite})
      if(name MATCHES "^DISABLED_" OR case MATCHES "^DISABLED_")
        continue()
      endif()
      register("${name}.${case}" "${name}.${case}" "\\[  SKIPPED \\]")
    endforeach()
  elseif(NOT name MATCHES "^DISABLED_")
    register("${name}" "${name}.*" "${all_skipped}")
  endif()
endforeach()

file(WRITE "${CTEST_FILE}" "${script}")
