# Declaring libraries, server modules, programs and tests.
#
# Every target is declared by one of these calls with an explicit source list.
# Include paths start at the repository root ("platform/data/query.h"), set per
# target; a library links only what lies below it in the layering.

include_guard(GLOBAL)

set(ERP_SOURCE_ROOT ${CMAKE_CURRENT_LIST_DIR}/..)
cmake_path(NORMAL_PATH ERP_SOURCE_ROOT)

# The prefix of build-time commands that run our own programs: in a
# sanitized build they check memory but not leaks, which would fail the
# build for allocations a tool keeps until it exits.
if(ERP_SANITIZE)
  set(ERP_TOOL_ENV ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0)
else()
  set(ERP_TOOL_ENV "")
endif()

# With ERP_UNITY_BUILD the sources of each library and test program are
# compiled in batches (ERP_UNITY_BATCH_SIZE, ERP_TEST_UNITY_BATCH_SIZE). A
# source whose file-local names (an anonymous namespace's helper, a constant,
# a PrintTo) clash with another's of its target fails that build with a
# redefinition error; it compiles on its own when it is listed here (paths from
# the repository root) or, for a test program, named after UNITY_ALONE in its
# erp_add_test.
# A library some of whose sources call up into a library it does not link
# (the reports' menus register with the start-up) stays out altogether: a
# program pulling one of its batches, or its moc file, from the archive would
# need that library too.
set(ERP_UNITY_SKIP
  accounting/bln_acc_list.cpp
  accounting/bln_anl_type_list.cpp
  accounting/economy_docum_form.cpp
  accounting/ref_card_new_form.cpp
  accounting/saldo_client.cpp
  accounting/scf_card_new_form.cpp
  accounting/set_econ_def_form.cpp
  accounting/war_card_form.cpp
  accounting/warrant_ved_form.cpp
  accounting/write_card_new_form.cpp
  accounting/write_in_out_form.cpp
  controls/ob_db_navigator.cpp
  documents/in_card_new_header.cpp
  documents/in_card_new_lines.cpp
  documents/out_card_new_form.cpp
  documents/order_new_card_lines.cpp
  documents/out_card_new_lines.cpp
  documents/rev_card_new_form.cpp
  documents/revision_select_card.cpp
  views/trade_card_parts.cpp
  masterdata/client_list_form.cpp
  masterdata/client_o_new_form.cpp
  masterdata/client_report_persons.cpp
  masterdata/employee_full.cpp
  masterdata/employee_full_lists.cpp
  masterdata/input_sum_ed_ism_form.cpp
  masterdata/main_card_form_save.cpp
  masterdata/main_list_form.cpp
  masterdata/merniky_form.cpp
  masterdata/msh_new.cpp
  masterdata/n_prices.cpp
  masterdata/price_list_form.cpp
  platform/system/help.cpp
  platform/system/xlsx_template.cpp
  serverlib/text/number_format.cpp
  desk/menu_command_table.cpp
  desk/menu_commands.cpp
  desk/opt_const_form.cpp
  views/kiv_sql_list_form.cpp
  reports/analytic/param_insert.cpp
  documents/bill_card_lines.cpp
  documents/bill_card_new_form.cpp
  documents/in_card_new_form.cpp
  documents/order_in_card_form.cpp
  documents/order_new_card_form.cpp
)
set(ERP_UNITY_SKIP_TARGETS reports)
# _erp_unity(target size [alone...]): marks a target for batching, which is
# done at the end of the top level (erp_finish_fuzzers), once its sources are
# complete.
function(_erp_unity target size)
  if(NOT ERP_UNITY_BUILD OR target IN_LIST ERP_UNITY_SKIP_TARGETS)
    return()
  endif()
  set(alone "")
  foreach(source IN LISTS ARGN)
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE OUTPUT_VARIABLE full)
    list(APPEND alone ${full})
  endforeach()
  set_target_properties(${target} PROPERTIES ERP_UNITY_SIZE ${size} ERP_UNITY_ALONE "${alone}")
  set_property(GLOBAL APPEND PROPERTY ERP_UNITY_TARGETS ${target})
endfunction()

# The batches are files of our own that include their sources by paths
# relative to themselves (CMake's own unity files name them by absolute
# paths), so a build in another clone compiles the same text and the compiler
# cache serves it. A batched source leaves the target's sources; its header
# joins them in its place, so the moc still finds the header's classes.
function(_erp_make_batches target)
  get_target_property(dir ${target} SOURCE_DIR)
  get_target_property(bindir ${target} BINARY_DIR)
  get_target_property(sources ${target} SOURCES)
  get_target_property(alone ${target} ERP_UNITY_ALONE)
  get_target_property(size ${target} ERP_UNITY_SIZE)
  set(unity_dir ${bindir}/erp_unity)
  set(kept "")
  set(pending "")
  foreach(source IN LISTS sources)
    if(source MATCHES "^\\$<" OR NOT source MATCHES "\\.cpp$")
      list(APPEND kept "${source}")
      continue()
    endif()
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${dir} NORMALIZE OUTPUT_VARIABLE full)
    cmake_path(RELATIVE_PATH full BASE_DIRECTORY ${ERP_SOURCE_ROOT} OUTPUT_VARIABLE relative)
    cmake_path(IS_PREFIX CMAKE_BINARY_DIR ${full} NORMALIZE generated)
    if(generated OR NOT EXISTS ${full} OR relative MATCHES "^\\.\\./" OR relative IN_LIST ERP_UNITY_SKIP OR full IN_LIST alone)
      list(APPEND kept "${source}")
    else()
      list(APPEND pending ${full})
    endif()
  endforeach()
  list(LENGTH pending count)
  if(count LESS 2)
    return()
  endif()
  set(batches "")
  set(index 0)
  while(pending)
    list(LENGTH pending count)
    if(count LESS size)
      set(take ${count})
    else()
      set(take ${size})
    endif()
    list(SUBLIST pending 0 ${take} batch)
    if(take EQUAL count)
      set(pending "")
    else()
      list(SUBLIST pending ${take} -1 pending)
    endif()
    if(take EQUAL 1)
      list(APPEND kept ${batch})
      break()
    endif()
    set(text "/* The unity batch ${index} of ${target}, written by cmake/ErpHelpers.cmake. */\n")
    foreach(full IN LISTS batch)
      cmake_path(RELATIVE_PATH full BASE_DIRECTORY ${unity_dir} OUTPUT_VARIABLE included)
      string(APPEND text "#include \"${included}\"\n")
      cmake_path(REPLACE_EXTENSION full LAST_ONLY .h OUTPUT_VARIABLE header)
      if(EXISTS ${header})
        list(APPEND kept ${header})
      endif()
    endforeach()
    set(file ${unity_dir}/${target}_${index}.cpp)
    file(CONFIGURE OUTPUT ${file} CONTENT "${text}" @ONLY)
    list(APPEND batches ${file})
    math(EXPR index "${index} + 1")
  endwhile()
  list(REMOVE_DUPLICATES kept)
  set_property(TARGET ${target} PROPERTY SOURCES ${kept} ${batches})
endfunction()

# erp_add_library(name SOURCES ... [PUBLIC_DEPS ...] [PRIVATE_DEPS ...])
# A static library of one folder of the layout.
function(erp_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  _erp_unity(${name} ${ERP_UNITY_BATCH_SIZE})
  target_include_directories(${name} PUBLIC ${ERP_SOURCE_ROOT})
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  set_property(GLOBAL APPEND PROPERTY ERP_LIBRARIES ${name})
endfunction()

# In a sanitized build a server module links copies of its static libraries
# built without the sanitizers (NAME_plain, made at the end of the top level
# from the library's final sources and settings): the server that loads the
# module is not sanitized, and a sanitized library inside it finds no runtime.
function(_erp_plain_libraries out)
  set(result "")
  foreach(dep IN LISTS ARGN)
    if(ERP_SANITIZE OR ERP_FUZZ)
      set_property(GLOBAL APPEND PROPERTY ERP_PLAIN_WANTED ${dep})
      list(APPEND result ${dep}_plain)
    else()
      list(APPEND result ${dep})
    endif()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# _erp_plain_twin(library): the unsanitized copy of one project library and,
# through its links, of the project libraries below it.
function(_erp_plain_twin lib)
  get_property(projects GLOBAL PROPERTY ERP_LIBRARIES)
  if(NOT lib IN_LIST projects)
    message(FATAL_ERROR "a server module links ${lib}, which is not a library of erp_add_library")
  endif()
  if(TARGET ${lib}_plain)
    return()
  endif()
  get_target_property(dir ${lib} SOURCE_DIR)
  get_target_property(sources ${lib} SOURCES)
  set(absolute "")
  foreach(source IN LISTS sources)
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${dir} NORMALIZE OUTPUT_VARIABLE full)
    list(APPEND absolute ${full})
  endforeach()
  add_library(${lib}_plain STATIC EXCLUDE_FROM_ALL ${absolute})
  set_target_properties(${lib}_plain PROPERTIES ERP_PLAIN ON)
  foreach(prop INCLUDE_DIRECTORIES INTERFACE_INCLUDE_DIRECTORIES COMPILE_DEFINITIONS INTERFACE_COMPILE_DEFINITIONS
               COMPILE_OPTIONS CXX_VISIBILITY_PRESET C_VISIBILITY_PRESET VISIBILITY_INLINES_HIDDEN AUTOMOC)
    get_target_property(value ${lib} ${prop})
    if(value)
      set_target_properties(${lib}_plain PROPERTIES ${prop} "${value}")
    else()
      set_property(TARGET ${lib}_plain PROPERTY ${prop})
    endif()
  endforeach()
  foreach(prop LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
    get_target_property(links ${lib} ${prop})
    if(NOT links)
      continue()
    endif()
    set(mapped "")
    foreach(item IN LISTS links)
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" bare "${item}")
      if(bare IN_LIST projects)
        _erp_plain_twin(${bare})
        string(REPLACE "${bare}" "${bare}_plain" item "${item}")
      endif()
      list(APPEND mapped "${item}")
    endforeach()
    set_property(TARGET ${lib}_plain PROPERTY ${prop} "${mapped}")
  endforeach()
endfunction()

# erp_add_server_module(name SOURCES ... [PRIVATE_DEPS ...])
# A shared library the database engine loads from the Firebird root's UDF
# folder. Only symbols marked with the module's export macro are visible; the
# built file is copied into the root so the embedded engine finds it by name.
function(erp_add_server_module name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PRIVATE_DEPS" ${ARGN})
  add_library(${name} SHARED ${ARG_SOURCES})
  _erp_unity(${name} ${ERP_UNITY_BATCH_SIZE})
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    CXX_VISIBILITY_PRESET hidden
    C_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  target_include_directories(${name} PRIVATE ${ERP_SOURCE_ROOT})
  set_target_properties(${name} PROPERTIES ERP_PLAIN ON)
  _erp_plain_libraries(deps ${ARG_PRIVATE_DEPS})
  target_link_libraries(${name} PRIVATE ${deps})
  target_link_options(${name} PRIVATE -Wl,--no-undefined)
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ERP_FIREBIRD_ROOT}/UDF
    COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:${name}> ${ERP_FIREBIRD_ROOT}/UDF/
    VERBATIM)
  set_property(GLOBAL APPEND PROPERTY ERP_SERVER_MODULES ${name})
endfunction()

# erp_add_program(name SOURCES ... DEPS ...)
# One of the deliverable programs (or a tool), built into the build folder's bin/.
function(erp_add_program name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${ERP_SOURCE_ROOT})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
endfunction()

function(_erp_test_precompiled target)
endfunction()

# erp_add_test(name SOURCES ... DEPS ... [NEEDS ...] [UNITY_ALONE ...] [WIDGETS] [SERVER] [SERIAL] [NO_SANITIZE] [TIMEOUT s])
# A GoogleTest program whose cases CTest runs one by one (with
# ERP_CTEST_PER_PROGRAM: the whole program as one CTest entry).
#   NEEDS    targets built before the test that it does not link (server modules)
#   UNITY_ALONE  its sources whose file-local names clash with another of its
#            sources: the unity build compiles them on their own
#   WIDGETS  links the offscreen QApplication main instead of the plain one
#   SERVER   the cases need the project's Firebird server (CTest fixture)
#   SERIAL   the cases must not run beside each other
#   NO_SANITIZE  left out of scripts/sanitize's default list
# The test mains set FIREBIRD and FIREBIRD_LOCK to the project's root (unless
# the caller set them), so nothing of the system's Firebird setup is used.
# In a sanitizer build every program carries the sanitizers' runtime options
# and leak suppressions (erp_finish_fuzzers), so a test program run by
# CTest, scripts/sanitize or by hand, and a program a test starts, check the
# same way.
function(erp_add_test name)
  cmake_parse_arguments(ARG "WIDGETS;SERVER;SERIAL;NO_SANITIZE" "TIMEOUT" "SOURCES;DEPS;NEEDS;UNITY_ALONE" ${ARGN})
  if(NOT ERP_BUILD_TESTS)
    return()
  endif()
  # scripts/sanitize runs every program that needs no server by default.
  if(NOT ARG_SERVER AND NOT ARG_NO_SANITIZE)
    set_property(GLOBAL APPEND PROPERTY ERP_SANITIZE_PROGRAMS ${name})
  endif()
  add_executable(${name} ${ARG_SOURCES})
  _erp_unity(${name} ${ERP_TEST_UNITY_BATCH_SIZE} ${ARG_UNITY_ALONE})
  target_include_directories(${name} PRIVATE ${ERP_SOURCE_ROOT})
  if(ARG_WIDGETS)
    set(main test_support_widgets_main)
  else()
    set(main test_support_main)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} test_support ${main} GTest::gmock)
  _erp_test_precompiled(${name})
  add_dependencies(${name} erp_test_database ${ARG_NEEDS})
  set(props "")
  if(ARG_SERVER)
    list(APPEND props FIXTURES_REQUIRED fbserver RESOURCE_LOCK fbserver_users)
  endif()
  if(ARG_SERIAL)
    list(APPEND props RUN_SERIAL TRUE)
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  # A program that needs a longer limit is a long one: it starts first, so
  # that it does not run alone at the end while the other cores idle.
  list(APPEND props COST ${ARG_TIMEOUT})
  if(ERP_CTEST_PER_PROGRAM)
    # The whole program is one entry; its runner prints the failed cases by
    # name (and the case a crash ended in) and keeps the full output in
    # test-logs/. The properties that keep server programs apart hold for
    # the program as they would for each case.
    add_test(NAME ${name}
      COMMAND bash ${ERP_SOURCE_ROOT}/cmake/run_test_program.sh
        $<TARGET_FILE:${name}> ${CMAKE_BINARY_DIR}/test-logs/${name}.log
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set_tests_properties(${name} PROPERTIES ${props} TIMEOUT ${ERP_CTEST_PROGRAM_TIMEOUT})
  else()
    gtest_discover_tests(${name}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 60
      PROPERTIES ${props} TIMEOUT ${ARG_TIMEOUT})
  endif()
endfunction()

# erp_add_fuzzer(name SOURCES ... DEPS ...)
# A libFuzzer target (LLVMFuzzerTestOneInput), built only in the fuzzing
# build (ERP_FUZZ, clang, with the address and undefined-behaviour
# sanitizers) and run by scripts/fuzz for a fixed number of seconds.
# Seeds may lie in tests/fuzz-corpus/<name>/.
function(erp_add_fuzzer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT ERP_FUZZ)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${ERP_SOURCE_ROOT})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  set_property(GLOBAL APPEND PROPERTY ERP_FUZZERS ${name})
endfunction()

# erp_add_bench(name SOURCES ... DEPS ...)
# A benchmark program bench_<name>, run by scripts/bench <name> in a Release
# build. It ends with one line "RESULT key=value ...".
function(erp_add_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT ERP_BUILD_BENCH)
    return()
  endif()
  add_executable(bench_${name} ${ARG_SOURCES})
  target_include_directories(bench_${name} PRIVATE ${ERP_SOURCE_ROOT})
  target_link_libraries(bench_${name} PRIVATE ${ARG_DEPS} bench_support test_support)
  add_dependencies(bench_${name} erp_test_database)
  set_target_properties(bench_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()

# Every program of a sanitized build but the fuzz targets (whose runner sets
# their options) gets the runtime options compiled in.
function(_erp_sanitizer_options dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(fuzzers GLOBAL PROPERTY ERP_FUZZERS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE" AND NOT target IN_LIST fuzzers)
      target_sources(${target} PRIVATE $<TARGET_OBJECTS:erp_sanitizer_options>)
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    _erp_sanitizer_options(${sub})
  endforeach()
endfunction()

# Called once at the end of the top-level list: the server modules' unsanitized
# libraries, a target that builds every fuzzer, and the lists scripts/fuzz and
# scripts/sanitize read.
function(erp_finish_fuzzers)
  get_property(batched GLOBAL PROPERTY ERP_UNITY_TARGETS)
  foreach(target IN LISTS batched)
    _erp_make_batches(${target})
  endforeach()
  get_property(plain GLOBAL PROPERTY ERP_PLAIN_WANTED)
  foreach(lib IN LISTS plain)
    _erp_plain_twin(${lib})
  endforeach()
  if(ERP_SANITIZE)
    add_library(erp_sanitizer_options OBJECT ${ERP_SOURCE_ROOT}/tests/support/sanitizer_options.cpp)
    _erp_sanitizer_options(${CMAKE_SOURCE_DIR})
  endif()
  get_property(sanitized GLOBAL PROPERTY ERP_SANITIZE_PROGRAMS)
  file(WRITE ${CMAKE_BINARY_DIR}/sanitize-programs.txt "${sanitized}")
  if(NOT ERP_FUZZ)
    return()
  endif()
  get_property(fuzzers GLOBAL PROPERTY ERP_FUZZERS)
  add_custom_target(erp_fuzzers)
  if(fuzzers)
    add_dependencies(erp_fuzzers ${fuzzers})
  endif()

  file(WRITE ${CMAKE_BINARY_DIR}/fuzzers.txt "${fuzzers}")
endfunction()
