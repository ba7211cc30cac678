# Shared helpers for the area libraries, tests and benchmarks.

set(PIERLANE_PCH_HEADERS
  <QObject> <QString> <QStringList> <QVariant> <QVector> <QList> <QHash> <QSet>
  <QJsonObject> <QJsonArray> <QJsonDocument> <QJsonValue> <QUuid> <QDateTime>
  <QTimer> <QUrl> <optional> <vector> <functional> <memory> <cmath>)

function(pierlane_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()

# pierlane_library(<name> <folder under src> [DEPS libs...] [EXTRA_DIRS folders...])
# One static library per area folder; the folder's own .cpp/.h files only.
function(pierlane_library name folder)
  cmake_parse_arguments(ARG "" "" "DEPS;EXTRA_DIRS" ${ARGN})
  set(globs "${PROJECT_SOURCE_DIR}/src/${folder}/*.cpp" "${PROJECT_SOURCE_DIR}/src/${folder}/*.h")
  foreach(extra IN LISTS ARG_EXTRA_DIRS)
    list(APPEND globs "${PROJECT_SOURCE_DIR}/src/${folder}/${extra}/*.cpp" "${PROJECT_SOURCE_DIR}/src/${folder}/${extra}/*.h")
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${globs})
  set(cpp_sources ${sources})
  list(FILTER cpp_sources INCLUDE REGEX "\\.cpp$")
  if(NOT cpp_sources)
    # A folder whose area is not built yet still gives a static library, so
    # that the libraries that refer to each other can form a cycle.
    set(empty "${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp")
    file(WRITE "${empty}" "// ${name} has no sources yet\n")
    list(APPEND sources "${empty}")
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  target_link_libraries(${name} PUBLIC Qt6::Core ${ARG_DEPS})
  target_precompile_headers(${name} PRIVATE ${PIERLANE_PCH_HEADERS})
  pierlane_warnings(${name})
endfunction()

# pierlane_test(<name> <folder under tests> [DEPS libs...] [LABELS labels...])
# One GoogleTest binary per test folder, discovered through CTest.
function(pierlane_test name folder)
  cmake_parse_arguments(ARG "" "" "DEPS;LABELS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/tests/${folder}/*.cpp")
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE pierlane_test_support ${ARG_DEPS} GTest::gtest GTest::gmock)
  target_precompile_headers(${name} PRIVATE ${PIERLANE_PCH_HEADERS} <gtest/gtest.h>)
  pierlane_warnings(${name})
  set(props ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  if(ARG_LABELS)
    list(APPEND props LABELS "${ARG_LABELS}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES ${props})
endfunction()

# pierlane_bench(<name> <source> [DEPS libs...])
function(pierlane_bench name source)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  add_executable(${name} ${source})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
  pierlane_warnings(${name})
endfunction()
