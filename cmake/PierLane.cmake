# Shared helpers for the area libraries, tests and benchmarks.

set(PIERLANE_PCH_HEADERS
  <QObject> <QString> <QStringList> <QVariant> <QVector> <QList> <QHash> <QSet>
  <QJsonObject> <QJsonArray> <QJsonDocument> <QJsonValue> <QUuid> <QDateTime>
  <QTimer> <QUrl> <optional> <vector> <functional> <memory> <cmath>)

function(pierlane_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  # A unity batch includes each source file, so GCC takes a test fixture in an
  # anonymous namespace for one declared in a header.
  if(PIERLANE_UNITY)
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

# pierlane_unity_sources(<name> <out-var> <sources...>)
# With PIERLANE_UNITY on, returns the sources plus batch files that each
# include up to PIERLANE_UNITY_BATCH_SIZE of the .cpp files (and no more than
# PIERLANE_UNITY_BATCH_BYTES of their text), which are then
# compiled only through their batch. CMake's own unity build names each file
# by its absolute path, which ties every batch to the clone's folder and
# misses the compiler cache in any other clone; these batches include by a
# path relative to themselves. A batch is rewritten only when its list changes.
# The last batch also compiles the target's meta-object code (AUTOMOC's
# mocs_compilation.cpp), which on its own would parse every Qt header and the
# classes' headers once more for each target; the name must be the target's.
# Writes the batch gathered in `content` as the next of `batches` and starts
# an empty one (a macro: it works on pierlane_unity_sources' variables).
macro(pierlane_close_unity_batch)
  list(LENGTH batches index)
  set(batch "${batch_dir}/batch_${index}.cpp")
  file(CONFIGURE OUTPUT "${batch}" CONTENT "// generated: one unity batch of ${name}\n${content}")
  list(APPEND batches "${batch}")
  set(content "")
  set(in_batch 0)
endmacro()

function(pierlane_unity_sources name out_var)
  set(sources ${ARGN})
  if(NOT PIERLANE_UNITY)
    set(${out_var} ${sources} PARENT_SCOPE)
    return()
  endif()
  set(cpp_sources ${sources})
  list(FILTER cpp_sources INCLUDE REGEX "\\.cpp$")
  # A file with definitions of its own is compiled on its own.
  foreach(source IN LISTS cpp_sources)
    get_source_file_property(own_definitions "${source}" COMPILE_DEFINITIONS)
    if(own_definitions)
      list(REMOVE_ITEM cpp_sources "${source}")
    endif()
  endforeach()
  list(SORT cpp_sources)
  set(batch_dir "${CMAKE_CURRENT_BINARY_DIR}/${name}_unity")
  set(mocs "${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen/mocs_compilation.cpp")
  set(batches "")
  set(content "")
  set(in_batch 0)
  set(batch_bytes 0)
  list(LENGTH cpp_sources remaining)
  foreach(source IN LISTS cpp_sources)
    # A batch also closes before the source that would take it past
    # PIERLANE_UNITY_BATCH_BYTES of source text: the compiler's memory grows
    # with the code of a batch, not with its number of files, and a batch of
    # large test files would otherwise take some 2 GB.
    file(SIZE "${source}" source_bytes)
    math(EXPR next_bytes "${batch_bytes} + ${source_bytes}")
    if(in_batch GREATER 0 AND PIERLANE_UNITY_BATCH_BYTES GREATER 0 AND next_bytes GREATER PIERLANE_UNITY_BATCH_BYTES)
      pierlane_close_unity_batch()
      set(next_bytes ${source_bytes})
    endif()
    set(batch_bytes ${next_bytes})
    file(RELATIVE_PATH relative "${batch_dir}" "${source}")
    string(APPEND content "#include \"${relative}\"\n")
    math(EXPR in_batch "${in_batch} + 1")
    math(EXPR remaining "${remaining} - 1")
    if(remaining EQUAL 0 AND CMAKE_AUTOMOC)
      string(APPEND content "#include \"../${name}_autogen/mocs_compilation.cpp\"\n")
      set_source_files_properties("${mocs}" PROPERTIES HEADER_FILE_ONLY ON)
    endif()
    if(in_batch EQUAL PIERLANE_UNITY_BATCH_SIZE OR remaining EQUAL 0)
      pierlane_close_unity_batch()
      set(batch_bytes 0)
    endif()
  endforeach()
  set_source_files_properties(${cpp_sources} PROPERTIES HEADER_FILE_ONLY ON)
  set(${out_var} ${sources} ${batches} PARENT_SCOPE)
endfunction()

# One precompiled header for the libraries and one for the tests, reused by
# every target instead of one per target: a Qt header precompiled with GCC is
# well over 100 MB, and writing it thirty times dominated a clean build.
function(pierlane_pch_target name)
  cmake_parse_arguments(ARG "" "" "DEPS;HEADERS" ${ARGN})
  set(source "${CMAKE_BINARY_DIR}/${name}.cpp")
  file(WRITE "${source}" "// precompiled headers only\n")
  add_library(${name} STATIC "${source}")
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  target_precompile_headers(${name} PRIVATE ${ARG_HEADERS})
  set_target_properties(${name} PROPERTIES AUTOMOC OFF)
  pierlane_warnings(${name})
endfunction()

# pierlane_library(<name> <folder under src> [DEPS libs...] [EXTRA_DIRS folders...])
# One static library per area folder; the folder's own .cpp/.h files only.
function(pierlane_library name folder)
  cmake_parse_arguments(ARG "OWN_PCH;NO_PCH;ONLY_FILES" "" "DEPS;PRIVATE_DEPS;EXTRA_DIRS;FILES;EXCLUDE_FILES" ${ARGN})
  set(globs "${PROJECT_SOURCE_DIR}/src/${folder}/*.cpp" "${PROJECT_SOURCE_DIR}/src/${folder}/*.h")
  foreach(extra IN LISTS ARG_EXTRA_DIRS)
    list(APPEND globs "${PROJECT_SOURCE_DIR}/src/${folder}/${extra}/*.cpp" "${PROJECT_SOURCE_DIR}/src/${folder}/${extra}/*.h")
  endforeach()
  if(ARG_ONLY_FILES)
    set(sources "")
  else()
    file(GLOB sources CONFIGURE_DEPENDS ${globs})
  endif()
  # EXCLUDE_FILES: files of the folder (with their headers) that another
  # library of the same folder builds.
  foreach(file IN LISTS ARG_EXCLUDE_FILES)
    list(REMOVE_ITEM sources "${PROJECT_SOURCE_DIR}/src/${folder}/${file}")
    string(REGEX REPLACE "\\.cpp$" ".h" header "${PROJECT_SOURCE_DIR}/src/${folder}/${file}")
    list(REMOVE_ITEM sources "${header}")
  endforeach()
  # FILES: these files of the folder (with their headers) besides the ones
  # globbed, or instead of them with ONLY_FILES, for a folder whose files
  # belong to several libraries.
  foreach(file IN LISTS ARG_FILES)
    list(APPEND sources "${PROJECT_SOURCE_DIR}/src/${folder}/${file}")
    string(REGEX REPLACE "\\.cpp$" ".h" header "${PROJECT_SOURCE_DIR}/src/${folder}/${file}")
    if(NOT header STREQUAL "${PROJECT_SOURCE_DIR}/src/${folder}/${file}" AND EXISTS "${header}")
      list(APPEND sources "${header}")
    endif()
  endforeach()
  set(cpp_sources ${sources})
  list(FILTER cpp_sources INCLUDE REGEX "\\.cpp$")
  if(NOT cpp_sources)
    # A folder whose area is not built yet still gives an empty static
    # library, so that the libraries above it can list it already.
    set(empty "${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp")
    file(WRITE "${empty}" "// ${name} has no sources yet\n")
    list(APPEND sources "${empty}")
  endif()
  pierlane_unity_sources(${name} sources ${sources})
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  target_link_libraries(${name} PUBLIC Qt6::Core ${ARG_DEPS})
  if(ARG_PRIVATE_DEPS)
    target_link_libraries(${name} PRIVATE ${ARG_PRIVATE_DEPS})
  endif()
  if(ARG_NO_PCH)
    # A small backend library: a header of its own would cost more than it saves.
  elseif(ARG_OWN_PCH)
    # Below the widgets: compiled without the widget module's definitions, so
    # the shared header does not fit.
    target_precompile_headers(${name} PRIVATE ${PIERLANE_PCH_HEADERS})
  else()
    target_precompile_headers(${name} REUSE_FROM pierlane_pch)
  endif()
  pierlane_warnings(${name})
endfunction()

# pierlane_module(<name> [OBJECTS library] SOURCES <files under src...> [LIBS libs...])
# A backend built as a module the application loads on first use
# (src/platform/BackendModule.h), <name>.so beside the executable. It is made
# of the backend library's own objects, built position-independent for it,
# with its entry point and whatever else it needs beside them (code of the
# platform library, whose objects are not position-independent, and the
# headers whose meta objects it needs). In unity builds the libraries'
# batches mark those sources as compiled only through a batch, so the module
# includes them from one generated file of its own, with its entry point and
# its meta-object code, as one batch; they stay listed as its sources.
function(pierlane_module name)
  cmake_parse_arguments(ARG "" "OBJECTS" "SOURCES;LIBS" ${ARGN})
  set(sources "")
  set(batched "")
  foreach(file IN LISTS ARG_SOURCES)
    set(path "${PROJECT_SOURCE_DIR}/src/${file}")
    list(APPEND sources "${path}")
    get_source_file_property(batch_only "${path}" HEADER_FILE_ONLY)
    if(path MATCHES "\\.cpp$" AND (batch_only OR PIERLANE_UNITY))
      file(RELATIVE_PATH relative "${CMAKE_CURRENT_BINARY_DIR}" "${path}")
      string(APPEND batched "#include \"${relative}\"\n")
      # In a unity build every library source is already batch-only: what
      # is left is the module's own entry point, listed by no library.
      set_source_files_properties("${path}" PROPERTIES HEADER_FILE_ONLY ON)
    endif()
  endforeach()
  if(batched AND CMAKE_AUTOMOC)
    string(APPEND batched "#include \"${name}_autogen/mocs_compilation.cpp\"\n")
    set_source_files_properties("${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen/mocs_compilation.cpp"
      PROPERTIES HEADER_FILE_ONLY ON)
  endif()
  if(batched)
    set(batch "${CMAKE_CURRENT_BINARY_DIR}/${name}_module.cpp")
    file(CONFIGURE OUTPUT "${batch}" CONTENT "// generated: the ${name} module's own sources\n${batched}")
    list(APPEND sources "${batch}")
  endif()
  if(ARG_OBJECTS)
    set_target_properties(${ARG_OBJECTS} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    list(APPEND sources $<TARGET_OBJECTS:${ARG_OBJECTS}>)
  endif()
  add_library(${name} MODULE ${sources})
  set_target_properties(${name} PROPERTIES PREFIX "")
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/src")
  target_link_libraries(${name} PRIVATE Qt6::Core ${ARG_LIBS})
  target_link_options(${name} PRIVATE "LINKER:--no-undefined")
  pierlane_warnings(${name})
endfunction()

# pierlane_test(<name> <folder under tests> [SERIAL] [CORE] [DEPS libs...] [LABELS labels...])
# One GoogleTest binary per test folder, discovered through CTest. SERIAL runs
# its tests with nothing else beside them (real pointer drags over XDND are
# lost when the machine is saturated by the other tests). CORE starts the
# tests in a GUI application instead of a widget one, for a test of a core
# that links no widget.
function(pierlane_test name folder)
  cmake_parse_arguments(ARG "SERIAL;CORE" "" "DEPS;LABELS;SERIAL_CASES" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/tests/${folder}/*.cpp")
  pierlane_unity_sources(${name} sources ${sources})
  add_executable(${name} ${sources})
  if(ARG_CORE)
    set(support pierlane_core_test_support)
  else()
    set(support pierlane_test_support)
  endif()
  target_link_libraries(${name} PRIVATE ${support} ${ARG_DEPS} GTest::gtest GTest::gmock)
  target_precompile_headers(${name} REUSE_FROM pierlane_test_pch)
  pierlane_warnings(${name})
  set(props ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  if(ARG_SERIAL)
    list(APPEND props RUN_SERIAL TRUE)
  endif()
  # The tests on a real X server each start their own server and run again
  # when they fail (scripts/test): one entry per test, so that a retry runs
  # that test alone. Every other program gets one entry per suite, unless
  # PIERLANE_TEST_EACH_CASE asks for one per test.
  if("x11" IN_LIST ARG_LABELS OR PIERLANE_TEST_EACH_CASE)
    # The labels are set apart, once the cases are known: GoogleTest's
    # discovery flattens each property's value into the list of properties,
    # so a second label would be read as the name of a property and lost.
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
      TEST_LIST ${name}_CASES PROPERTIES ${props})
    set(case_props "")
    if(ARG_LABELS)
      string(JOIN ";" labels ${ARG_LABELS})
      string(APPEND case_props
        "if(${name}_CASES)\n"
        "  set_tests_properties(\${${name}_CASES} PROPERTIES LABELS [==[${labels}]==])\n"
        "endif()\n")
    endif()
    # SERIAL_CASES: the cases whose outcome rests on being served within a
    # few hundredths of a second (copies that follow each other faster than
    # a loaded machine answers), run with no other test beside them.
    foreach(serial_case IN LISTS ARG_SERIAL_CASES)
      string(APPEND case_props
        "list(FIND ${name}_CASES [==[${serial_case}]==] found)\n"
        "if(NOT found EQUAL -1)\n"
        "  set_tests_properties([==[${serial_case}]==] PROPERTIES RUN_SERIAL TRUE)\n"
        "endif()\n")
    endforeach()
    if(case_props)
      set(labels_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake")
      file(WRITE "${labels_file}" "${case_props}")
      # After the include file that discovers the cases and names them.
      set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${labels_file}")
    endif()
  else()
    set(suite_props ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
    if(ARG_SERIAL)
      list(APPEND suite_props RUN_SERIAL TRUE)
    endif()
    pierlane_discover_suites(${name} LABELS ${ARG_LABELS} PROPERTIES ${suite_props})
  endif()
endfunction()

# pierlane_discover_suites(<target> [LABELS labels...] [PROPERTIES name value...])
# One CTest entry per GoogleTest suite of the target, found when CTest starts
# (as gtest_discover_tests' PRE_TEST mode does, and again only once the
# program is rebuilt): cmake/GoogleTestSuites.cmake. A process start with its
# application object costs about as much as a typical test does, tens of
# milliseconds: with one entry per test, the starts took about a quarter of
# the test run. The tests of a suite share the process, each in private XDG
# folders of its own (tests/support/TestRun.cpp), as the tests of a suite set
# up with SetUpTestSuite already expect.
function(pierlane_discover_suites target)
  cmake_parse_arguments(ARG "" "" "LABELS;PROPERTIES" ${ARGN})
  set(base "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites")
  set(tests_file "${base}_tests.cmake")
  set(bracketed "")
  foreach(property IN LISTS ARG_PROPERTIES)
    string(APPEND bracketed " [==[${property}]==]")
  endforeach()
  set(labels "")
  foreach(label IN LISTS ARG_LABELS)
    string(APPEND labels " [==[${label}]==]")
  endforeach()
  string(CONCAT content
    "if(EXISTS \"$<TARGET_FILE:${target}>\")\n"
    "  if(NOT EXISTS \"${tests_file}\" OR\n"
    "     NOT \"${tests_file}\" IS_NEWER_THAN \"$<TARGET_FILE:${target}>\" OR\n"
    "     NOT \"${tests_file}\" IS_NEWER_THAN \"\${CMAKE_CURRENT_LIST_FILE}\")\n"
    "    include(\"${PROJECT_SOURCE_DIR}/cmake/GoogleTestSuites.cmake\")\n"
    "    pierlane_write_suite_tests(PROGRAM ${target} EXECUTABLE [==[$<TARGET_FILE:${target}>]==]\n"
    "      WORKING_DIR [==[${CMAKE_CURRENT_BINARY_DIR}]==] CTEST_FILE [==[${tests_file}]==]\n"
    "      DISCOVERY_TIMEOUT 60 LABELS${labels} PROPERTIES${bracketed})\n"
    "  endif()\n"
    "  include(\"${tests_file}\")\n"
    "else()\n"
    "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
    "endif()\n")
  file(GENERATE OUTPUT "${base}_include.cmake" CONTENT "${content}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${base}_include.cmake")
endfunction()

# pierlane_bench(<name> <source> [DEPS libs...])
function(pierlane_bench name source)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  add_executable(${name} ${source})
  # The offscreen application the benchmarks share (bench/BenchApplication.h)
  # is a widget application, whatever the library measured links.
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} Qt6::Widgets benchmark::benchmark)
  pierlane_warnings(${name})
endfunction()

# pierlane_write_paths([TARGETS targets...] [VALUES name=path...])
# Writes pierlane-paths.txt next to this folder's executables: the file of each
# target that exists, by target name, and the given values. Tests read it at
# run time (tests/support/TestEnvironment.h); as compile definitions these
# paths would tie every compile to the clone's folder and miss the compiler
# cache in any other clone.
function(pierlane_write_paths)
  cmake_parse_arguments(ARG "" "" "TARGETS;VALUES" ${ARGN})
  set(content "")
  foreach(target IN LISTS ARG_TARGETS)
    if(TARGET ${target})
      string(APPEND content "${target}=$<TARGET_FILE:${target}>\n")
    endif()
  endforeach()
  foreach(value IN LISTS ARG_VALUES)
    string(APPEND content "${value}\n")
  endforeach()
  file(GENERATE OUTPUT "${CMAKE_CURRENT_BINARY_DIR}/pierlane-paths.txt" CONTENT "${content}")
endfunction()

# pierlane_link_graph_targets(<out-var> <directory>)
# The library and executable targets defined in a source directory and the
# directories below it.
function(pierlane_link_graph_targets out_var directory)
  get_property(defined DIRECTORY "${directory}" PROPERTY BUILDSYSTEM_TARGETS)
  set(found "")
  foreach(target IN LISTS defined)
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|INTERFACE_LIBRARY|EXECUTABLE)$")
      list(APPEND found ${target})
    endif()
  endforeach()
  get_property(subdirectories DIRECTORY "${directory}" PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    pierlane_link_graph_targets(below "${subdirectory}")
    list(APPEND found ${below})
  endforeach()
  set(${out_var} ${found} PARENT_SCOPE)
endfunction()

# pierlane_write_link_graph(<output>)
# Writes the link graph of the targets defined under src/ and tests/ for the
# layer check (tests/layout/LayerIncludesTest.cpp): one block per target, its
# source files under src/ (relative to it) and the targets of the graph, the
# Qt modules and the outside libraries it links directly, publicly, privately
# or through its interface. It reads the targets' properties, so it runs once every directory
# has been read (deferred to the end of the top-level directory).
#
#   target <name>
#   source <path relative to src/>
#   link <name>
function(pierlane_write_link_graph output)
  set(source_root "${PROJECT_SOURCE_DIR}/src")
  pierlane_link_graph_targets(targets "${source_root}")
  # The tests' targets, where they are built: what a test links is checked too.
  get_property(top_directories DIRECTORY "${PROJECT_SOURCE_DIR}" PROPERTY SUBDIRECTORIES)
  if("${PROJECT_SOURCE_DIR}/tests" IN_LIST top_directories)
    pierlane_link_graph_targets(test_targets "${PROJECT_SOURCE_DIR}/tests")
    list(APPEND targets ${test_targets})
  endif()
  set(content "")
  foreach(target IN LISTS targets)
    string(APPEND content "target ${target}\n")
    get_target_property(target_dir ${target} SOURCE_DIR)
    get_target_property(sources ${target} SOURCES)
    if(NOT sources)
      set(sources "")
    endif()
    set(owned "")
    set(object_links "")
    foreach(source IN LISTS sources)
      # A target built from another one's objects uses its headers as if it
      # linked it; other generated lists name no file of the tree.
      if(source MATCHES "^\\$<TARGET_OBJECTS:([A-Za-z0-9_]+)>$")
        list(APPEND object_links "${CMAKE_MATCH_1}")
        continue()
      endif()
      if(source MATCHES "\\$<")
        continue()
      endif()
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${target_dir}" NORMALIZE OUTPUT_VARIABLE absolute)
      # The unity batches and the placeholders of empty libraries live in the
      # build folder: only the tree's own files count.
      cmake_path(IS_PREFIX source_root "${absolute}" NORMALIZE under_source_root)
      if(NOT under_source_root)
        continue()
      endif()
      file(RELATIVE_PATH relative "${source_root}" "${absolute}")
      list(APPEND owned "${relative}")
    endforeach()
    list(REMOVE_DUPLICATES owned)
    list(SORT owned)
    foreach(relative IN LISTS owned)
      string(APPEND content "source ${relative}\n")
    endforeach()
    set(links ${object_links})
    foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
      get_target_property(entries ${target} ${property})
      if(NOT entries)
        continue()
      endif()
      foreach(entry IN LISTS entries)
        # A private dependency of a static library reaches its interface as
        # $<LINK_ONLY:name>; a call from another directory leaves ::@ markers.
        if(entry MATCHES "^\\$<LINK_ONLY:([^$<>]+)>$")
          set(entry "${CMAKE_MATCH_1}")
        endif()
        if(entry MATCHES "^::@" OR entry MATCHES "\\$<")
          continue()
        endif()
        if(NOT TARGET "${entry}")
          # A library named by its name or file, which the check sees as
          # linked from outside the tree.
          list(APPEND links "${entry}")
          continue()
        endif()
        get_target_property(aliased "${entry}" ALIASED_TARGET)
        if(aliased)
          set(entry "${aliased}")
        endif()
        if(entry IN_LIST targets AND NOT entry STREQUAL target)
          list(APPEND links "${entry}")
        elseif(NOT entry IN_LIST targets)
          # A Qt module or another imported library ends the graph: the
          # check asks which targets reach the widget module and what the
          # cores link from outside.
          list(APPEND links "${entry}")
        endif()
      endforeach()
    endforeach()
    list(REMOVE_DUPLICATES links)
    list(SORT links)
    foreach(link IN LISTS links)
      string(APPEND content "link ${link}\n")
    endforeach()
  endforeach()
  file(GENERATE OUTPUT "${output}" CONTENT "${content}")
endfunction()
