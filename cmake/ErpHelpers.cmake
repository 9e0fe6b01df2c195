# Declaring libraries, server modules, programs and tests.
#
# Every target is declared by one of these calls with an explicit source list.
# Include paths start at the repository root ("platform/data/query.h"), set per
# target; a library links only what lies below it in the layering.

include_guard(GLOBAL)

set(ERP_SOURCE_ROOT ${CMAKE_CURRENT_LIST_DIR}/..)
cmake_path(NORMAL_PATH ERP_SOURCE_ROOT)

# With ERP_UNITY_BUILD a library's sources are compiled in batches (test
# programs are left alone: most have one source, and their file-local helpers
# share names). The sources whose file-local names clash with another's of
# their target are listed here (paths from the repository root) and compiled on their own.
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
  shell/app/menu_command_table.cpp
  shell/app/menu_commands.cpp
  shell/app/opt_const_form.cpp
  views/kiv_sql_list_form.cpp
  reports/analytic/param_insert.cpp
  documents/bill_card_lines.cpp
  documents/bill_card_new_form.cpp
  documents/in_card_new_form.cpp
  documents/order_in_card_form.cpp
  documents/order_new_card_form.cpp
)
set(ERP_UNITY_SKIP_TARGETS reports)
function(_erp_unity target)
  if(NOT ERP_UNITY_BUILD OR target IN_LIST ERP_UNITY_SKIP_TARGETS)
    return()
  endif()
  set_target_properties(${target} PROPERTIES
    UNITY_BUILD ON
    UNITY_BUILD_BATCH_SIZE ${ERP_UNITY_BATCH_SIZE})
  get_target_property(sources ${target} SOURCES)
  foreach(source IN LISTS sources)
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE OUTPUT_VARIABLE full)
    cmake_path(RELATIVE_PATH full BASE_DIRECTORY ${ERP_SOURCE_ROOT} OUTPUT_VARIABLE relative)
    if(relative IN_LIST ERP_UNITY_SKIP)
      set_source_files_properties(${source} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()

# erp_add_library(name SOURCES ... [PUBLIC_DEPS ...] [PRIVATE_DEPS ...])
# A static library of one folder of the layout.
function(erp_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  _erp_unity(${name})
  target_include_directories(${name} PUBLIC ${ERP_SOURCE_ROOT})
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# erp_add_server_module(name SOURCES ... [PRIVATE_DEPS ...])
# A shared library the database engine loads from the Firebird root's UDF
# folder. Only symbols marked with the module's export macro are visible; the
# built file is copied into the root so the embedded engine finds it by name.
function(erp_add_server_module name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PRIVATE_DEPS" ${ARGN})
  add_library(${name} SHARED ${ARG_SOURCES})
  _erp_unity(${name})
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    CXX_VISIBILITY_PRESET hidden
    C_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  target_include_directories(${name} PRIVATE ${ERP_SOURCE_ROOT})
  target_link_libraries(${name} PRIVATE ${ARG_PRIVATE_DEPS})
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

# erp_add_test(name SOURCES ... DEPS ... [NEEDS ...] [WIDGETS] [SERVER] [SERIAL] [NO_SANITIZE] [TIMEOUT s])
# A GoogleTest program whose cases CTest runs one by one (with
# ERP_CTEST_PER_PROGRAM: the whole program as one CTest entry).
#   NEEDS    targets built before the test that it does not link (server modules)
#   WIDGETS  links the offscreen QApplication main instead of the plain one
#   SERVER   the cases need the project's Firebird server (CTest fixture)
#   SERIAL   the cases must not run beside each other
#   NO_SANITIZE  left out of scripts/sanitize (it runs programs built without
#            the sanitizer that load our sanitized libraries)
# The test mains set FIREBIRD and FIREBIRD_LOCK to the project's root (unless
# the caller set them), so nothing of the system's Firebird setup is used.
function(erp_add_test name)
  cmake_parse_arguments(ARG "WIDGETS;SERVER;SERIAL;NO_SANITIZE" "TIMEOUT" "SOURCES;DEPS;NEEDS" ${ARGN})
  if(NOT ERP_BUILD_TESTS)
    return()
  endif()
  # scripts/sanitize runs every program that needs no server by default.
  set(skipped FALSE)
  set(exclude "")
  if(NOT ARG_SERVER AND NOT ARG_NO_SANITIZE)
    set_property(GLOBAL APPEND PROPERTY ERP_SANITIZE_PROGRAMS ${name})
    # A build whose sanitizer stage runs this program anyway (CI) leaves it
    # out of its own build and test list; the target stays for the lists
    # that set its properties, and builds when named.
    if(ERP_SKIP_SANITIZED_TESTS AND NOT ERP_SANITIZE)
      set(skipped TRUE)
      set(exclude EXCLUDE_FROM_ALL)
    endif()
  endif()
  add_executable(${name} ${exclude} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${ERP_SOURCE_ROOT})
  if(ARG_WIDGETS)
    set(main test_support_widgets_main)
  else()
    set(main test_support_main)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} test_support ${main} GTest::gmock)
  add_dependencies(${name} erp_test_database ${ARG_NEEDS})
  if(skipped)
    return()
  endif()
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

# Called once at the end of the top-level list: a target that builds every
# fuzzer, and the lists scripts/fuzz and scripts/sanitize read.
function(erp_finish_fuzzers)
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
