# Compiles one include as a file of each floor would (its compiler, include
# folders and definitions, from FLOORS_FILE) and checks which compile: a
# floor reaches its own headers and those of the floors below, and an include
# of a higher floor fails because the header is not found.
#   cmake -D FLOORS_FILE=<generated settings> -D WORK_DIR=<dir> -P FloorProbe.cmake
include(${FLOORS_FILE})

# floor | header | expected: "compiles", or "missing" (not found on that floor)
set(cases
  "services|app/foundation/VLFileLog.h|compiles"
  "services|app/remoteaccess/VLRAIntegration.h|compiles"
  "services|app/toolkit/UIColor_Additions.h|compiles"
  "services|app/toolkit/VLBadgeButton.h|missing"
  "services|app/toolkit/UIViewController_Additions+Router.h|missing"
  "services|app/phone/VLNavigationViewControlleriPhone.h|missing"
  "services|app/tablet/VLMainViewController.h|missing"
  "app|app/tablet/VLMainViewController.h|compiles"
  "services|extensions/shared/VLEZRVAccessProtocol.h|compiles"
  "services|extensions/shared/VLEFileOperationUtils.h|missing"
  "ext|app/toolkit/UIDevice_Additions.h|compiles"
  "ext|extensions/shared/VLEFileOperationUtils.h|compiles"
  "ext|app/actionbar/VLActionBarButton.h|missing"
  "app|app/toolkit/VLBadgeButton.h|compiles"
  "relay|relay/core/tqPlatformAbstractionLayer/Application.h|compiles"
  "relay|platform/foundation/Value.h|missing"
  "relay|app/foundation/VLFileLog.h|missing")

file(MAKE_DIRECTORY ${WORK_DIR})
set(failures 0)
foreach(entry ${cases})
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 floor)
  list(GET fields 1 header)
  list(GET fields 2 expected)
  string(MAKE_C_IDENTIFIER "${floor}_${header}" stem)
  set(source ${WORK_DIR}/${stem}.cpp)
  file(WRITE ${source} "#include \"${header}\"\n")
  set(flags)
  foreach(dir ${FLOOR_${floor}_INCLUDES})
    # The system's own folder stays where the compiler keeps it, after ours.
    if(NOT dir STREQUAL "/usr/include")
      list(APPEND flags -I${dir})
    endif()
  endforeach()
  foreach(definition ${FLOOR_${floor}_DEFINITIONS})
    list(APPEND flags -D${definition})
  endforeach()
  execute_process(COMMAND ${FLOOR_COMPILER} -std=c++20 -fsyntax-only ${flags} ${source}
                  RESULT_VARIABLE status ERROR_VARIABLE errors OUTPUT_QUIET)
  string(FIND "${errors}" "${header}: No such file" gcc_missing)
  string(FIND "${errors}" "'${header}' file not found" clang_missing)
  if(status EQUAL 0)
    set(outcome compiles)
  elseif(gcc_missing GREATER -1 OR clang_missing GREATER -1)
    set(outcome missing)
  else()
    set(outcome "fails otherwise:\n${errors}")
  endif()
  if(outcome STREQUAL expected)
    message(STATUS "ok: ${floor} including ${header} ${outcome}")
  else()
    message(STATUS "WRONG: ${floor} including ${header} should be ${expected}, ${outcome}")
    math(EXPR failures "${failures} + 1")
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "${failures} floor checks wrong")
endif()
