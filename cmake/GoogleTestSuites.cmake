# Run by CTest before the tests (see pierlane_discover_suites in
# PierLane.cmake): lists a GoogleTest program's tests and writes one CTest
# entry per test suite, which runs that suite's tests in one process.
#
# Each entry is named <program>:<suite>, since two programs may hold suites of
# the same name. A program whose tests all skipped says so with exit status 77
# (tests/support/TestRun.h), which the entry takes as skipped; GoogleTest's
# "[  SKIPPED ]" line is no sign, because it also shows beside a failed test of
# the same suite.

function(pierlane_write_suite_tests)
  cmake_parse_arguments(ARG "" "PROGRAM;EXECUTABLE;WORKING_DIR;CTEST_FILE;DISCOVERY_TIMEOUT" "LABELS;PROPERTIES"
    ${ARGN})
  execute_process(
    COMMAND "${ARG_EXECUTABLE}" --gtest_list_tests
    WORKING_DIRECTORY "${ARG_WORKING_DIR}"
    TIMEOUT ${ARG_DISCOVERY_TIMEOUT}
    OUTPUT_VARIABLE output
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "Listing the tests of ${ARG_EXECUTABLE} failed (${result}):\n${output}")
  endif()
  # The properties, each argument in brackets so that a value keeps its
  # semicolons and spaces.
  set(properties "")
  foreach(property IN LISTS ARG_PROPERTIES)
    string(APPEND properties " [==[${property}]==]")
  endforeach()
  # Labels as one argument: a test may carry several.
  if(ARG_LABELS)
    string(JOIN ";" labels ${ARG_LABELS})
    string(APPEND properties " LABELS [==[${labels}]==]")
  endif()
  string(REPLACE "\n" ";" lines "${output}")
  set(script "")
  foreach(line IN LISTS lines)
    # A suite's line is its name and a dot, after which a typed or
    # parameterised suite adds a comment; its tests' lines are indented.
    if(line STREQUAL "" OR line MATCHES "^ ")
      continue()
    endif()
    string(REGEX REPLACE "\\.( *#.*)?$" "" suite "${line}")
    set(name "${ARG_PROGRAM}:${suite}")
    string(APPEND script
      "add_test([==[${name}]==] [==[${ARG_EXECUTABLE}]==] [==[--gtest_filter=${suite}.*]==])\n"
      "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${ARG_WORKING_DIR}]==]"
      " SKIP_RETURN_CODE 77${properties})\n")
    if(suite MATCHES "^DISABLED_")
      string(APPEND script "set_tests_properties([==[${name}]==] PROPERTIES DISABLED TRUE)\n")
    endif()
  endforeach()
  file(WRITE "${ARG_CTEST_FILE}" "${script}")
endfunction()
