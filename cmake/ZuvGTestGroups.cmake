# Included by ctest (a test program's TEST_INCLUDE_FILES entry, written by
# zuv_test): registers one ctest test per GoogleTest suite of the program,
# named "Program.Suite", which runs the suite's tests in one process with
# --gtest_filter=Suite.*. The program's name keeps apart suites of the same
# name in two programs (their labels and their failures).
# A test process of a sanitizer build costs one to two seconds of processor
# time before its first test (loading and relocating the libraries, the
# sanitizers' start, the engine's start); one process per suite instead of
# one per test saves that cost some 2,600 times a run of the suite.
#
# The caller sets:
#   _zuv_exe       the test program
#   _zuv_launcher  the command list that runs it (env with the headless
#                  settings)
#   _zuv_props     the ctest properties of every group
#   _zuv_cache     the file that keeps the registrations
#   _zuv_each      true: one ctest test per GoogleTest test instead,
#                  "Program.Suite.Test" (for programs whose every test runs
#                  long child programs, so that ctest spreads them over the
#                  processors)
#
# A run in which a test skipped (GTEST_SKIP) and none failed is reported by
# ctest as skipped, not passed: GoogleTest's summary then ends with the list
# of skipped tests, which the entry's SKIP_REGULAR_EXPRESSION matches only
# at the very end of the output. A failure's list, a sanitizer's report or
# anything else printed after the summary ends it otherwise, so a failure
# is never taken for a skip. A suite whose tests skip where the machine
# lacks something keeps those tests in a suite of their own, so that the
# rest of it is still seen to pass.
#
# An entry that runs nothing because GoogleTest leaves its tests out (named
# DISABLED_) is reported as not run (disabled), not passed.
#
# Each entry runs its tests shuffled, with a fixed seed: not in the order
# they are written, so that a test that passes only after its neighbours
# shows, and in the same order every run, so that a failure can be run
# again (the seed is in GoogleTest's output: "Note: Randomizing tests'
# orders with a seed of ...").
set(_zuv_shuffle "--gtest_shuffle" "--gtest_random_seed=1217")

if(NOT EXISTS "${_zuv_exe}")
  get_filename_component(_zuv_name "${_zuv_exe}" NAME)
  add_test("${_zuv_name}_NOT_BUILT" "${_zuv_name}_NOT_BUILT")
  return()
endif()

# What the registrations are made of besides the listing: when the
# program's include file changes any of it (its environment, labels, one
# process a test), they are made again, as when the program or this script
# is newer than the file that keeps them.
string(SHA256 _zuv_key "${_zuv_exe}|${_zuv_launcher}|${_zuv_props}|${_zuv_each}")
set(_zuv_kept_key "")
if(EXISTS "${_zuv_cache}")
  file(STRINGS "${_zuv_cache}" _zuv_kept_key LIMIT_COUNT 1 REGEX "^# key ")
endif()
if(NOT _zuv_kept_key STREQUAL "# key ${_zuv_key}" OR "${_zuv_exe}" IS_NEWER_THAN "${_zuv_cache}"
   OR "${CMAKE_CURRENT_LIST_FILE}" IS_NEWER_THAN "${_zuv_cache}")
  execute_process(
    COMMAND ${_zuv_launcher} "${_zuv_exe}" --gtest_list_tests
    TIMEOUT 120
    OUTPUT_VARIABLE _zuv_out
    ERROR_VARIABLE _zuv_err
    RESULT_VARIABLE _zuv_rc)
  if(NOT _zuv_rc EQUAL 0)
    message(FATAL_ERROR "${_zuv_exe} --gtest_list_tests failed (${_zuv_rc}):\n${_zuv_out}${_zuv_err}")
  endif()

  # The listing has a line per suite ("Suite." or "Prefix/Suite/0.  # ...")
  # followed by a line per test, indented ("  Test" or "  Test/1  # ...").
  # The comments after "  #" print a test's type or value, which may hold
  # any character: only the names before them are read. Brackets would end
  # the bracket arguments written below, and a semicolon would split a
  # name: a name never holds one, and a listing whose names do is refused.
  string(REGEX REPLACE "  #[^\n]*" "" _zuv_listing "${_zuv_out}")
  if(_zuv_listing MATCHES "[][;]")
    message(FATAL_ERROR "${_zuv_exe}: a test name holds a bracket or a semicolon")
  endif()
  # GoogleTest's summary when tests skipped and none failed, at the end.
  set(_zuv_skipped "\\[  SKIPPED \\] [0-9]+ tests?, listed below:\n(\\[  SKIPPED \\] [^\n]*\n)*(\n  YOU HAVE [0-9]+ DISABLED TESTS?\n\n)?$")
  get_filename_component(_zuv_program "${_zuv_exe}" NAME)
  set(_zuv_command "")
  foreach(_zuv_arg IN LISTS _zuv_launcher)
    string(APPEND _zuv_command " [==[${_zuv_arg}]==]")
  endforeach()
  set(_zuv_shuffle_args "")
  foreach(_zuv_arg IN LISTS _zuv_shuffle)
    string(APPEND _zuv_shuffle_args " [==[${_zuv_arg}]==]")
  endforeach()
  set(_zuv_properties "")
  foreach(_zuv_arg IN LISTS _zuv_props)
    string(APPEND _zuv_properties " [==[${_zuv_arg}]==]")
  endforeach()
  set(_zuv_script "# key ${_zuv_key}\n")

  # An entry whose tests GoogleTest leaves out, as it does a test or a
  # suite named DISABLED_ (its filter "DISABLED_*:*/DISABLED_*"), runs
  # nothing and would pass: ctest reports it as not run (disabled) instead.
  # A suite's entry is disabled when the suite is or every test of it is.
  macro(_zuv_register _zuv_names _zuv_filters _zuv_off)
    string(APPEND _zuv_script
      "add_test([==[${_zuv_names}]==]${_zuv_command} [==[${_zuv_exe}]==] [==[--gtest_filter=${_zuv_filters}]==]${_zuv_shuffle_args})\n"
      "set_tests_properties([==[${_zuv_names}]==] PROPERTIES${_zuv_properties}"
      " SKIP_REGULAR_EXPRESSION [==[${_zuv_skipped}]==]")
    if(${_zuv_off})
      string(APPEND _zuv_script " DISABLED TRUE")
    endif()
    string(APPEND _zuv_script ")\n")
  endmacro()
  set(_zuv_disabled_name "(^|/)DISABLED_")

  # A suite's entry is written once its last test is read: at the next
  # suite or at the end of the listing.
  macro(_zuv_end_suite)
    if(NOT _zuv_each AND NOT _zuv_suite STREQUAL "")
      _zuv_register("${_zuv_program}.${_zuv_suite}" "${_zuv_suite}.*" _zuv_all_off)
    endif()
  endmacro()
  string(REPLACE "\n" ";" _zuv_lines "${_zuv_listing}")
  set(_zuv_suite "")
  foreach(_zuv_line IN LISTS _zuv_lines)
    if(_zuv_line MATCHES "^([^ ]+)\\. *$")
      set(_zuv_next "${CMAKE_MATCH_1}")
      _zuv_end_suite()
      set(_zuv_suite "${_zuv_next}")
      set(_zuv_suite_off FALSE)
      if(_zuv_suite MATCHES "${_zuv_disabled_name}")
        set(_zuv_suite_off TRUE)
      endif()
      set(_zuv_all_off TRUE)
    elseif(_zuv_line MATCHES "^  ([^ ]+)" AND NOT _zuv_suite STREQUAL "")
      set(_zuv_test "${CMAKE_MATCH_1}")
      set(_zuv_test_off "${_zuv_suite_off}")
      if(_zuv_test MATCHES "${_zuv_disabled_name}")
        set(_zuv_test_off TRUE)
      endif()
      if(NOT _zuv_test_off)
        set(_zuv_all_off FALSE)
      endif()
      if(_zuv_each)
        _zuv_register("${_zuv_program}.${_zuv_suite}.${_zuv_test}" "${_zuv_suite}.${_zuv_test}"
                      _zuv_test_off)
      endif()
    endif()
  endforeach()
  _zuv_end_suite()
  file(WRITE "${_zuv_cache}" "${_zuv_script}")
endif()

include("${_zuv_cache}")
