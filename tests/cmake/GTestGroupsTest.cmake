# cmake -P: registers the fixture program's tests through the registration
# script, once a suite an entry and once a test an entry (_zuv_each), each
# in a ctest folder of its own, runs ctest there and reads its report: an
# entry that runs nothing because its tests are disabled is "Not Run
# (Disabled)", the others pass, each shuffled with the fixed seed, and the
# tests whose values print with a semicolon or a bracket are registered and
# run.
#
#   -DFIXTURE=<program> -DSCRIPT=<ZuvGTestGroups.cmake> -DLAUNCHER=<env>
#   -DCTEST=<ctest> -DWORK=<folder of the test's own>
cmake_minimum_required(VERSION 3.25)

get_filename_component(program "${FIXTURE}" NAME)
set(off "Not Run \\(Disabled\\)")
set(grouped
  "DISABLED_Suite=${off}"
  "OnlyDisabledTests=${off}"
  "SomeDisabled=Passed"
  "Values/PrintedValues=Passed"
  "Values/DISABLED_ValueSuite=${off}")
set(each
  "DISABLED_Suite.Runs=${off}"
  "OnlyDisabledTests.DISABLED_First=${off}"
  "OnlyDisabledTests.DISABLED_Second=${off}"
  "SomeDisabled.Runs=Passed"
  "SomeDisabled.DISABLED_Left=${off}"
  "Values/PrintedValues.Runs/0=Passed"
  "Values/PrintedValues.Runs/1=Passed"
  "Values/DISABLED_ValueSuite.Runs/0=${off}")

set(failures "")
foreach(mode grouped each)
  set(folder "${WORK}/${mode}")
  file(REMOVE_RECURSE "${folder}")
  file(MAKE_DIRECTORY "${folder}")
  set(is_each FALSE)
  if(mode STREQUAL "each")
    set(is_each TRUE)
  endif()
  # As zuv_test writes a test program's include file.
  file(WRITE "${folder}/CTestTestfile.cmake"
    "set(_zuv_exe [==[${FIXTURE}]==])\n"
    "set(_zuv_launcher [==[${LAUNCHER}]==])\n"
    "set(_zuv_props [==[LABELS;fixture;TIMEOUT;60]==])\n"
    "set(_zuv_cache [==[${folder}/groups.cmake]==])\n"
    "set(_zuv_each ${is_each})\n"
    "include([==[${SCRIPT}]==])\n")
  execute_process(COMMAND "${CTEST}" --test-dir "${folder}" -V
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    string(APPEND failures "${mode}: ctest failed (${rc})\n")
  endif()

  # Every entry once, in the state expected, and no other.
  string(REGEX MATCHALL "Test +#[0-9]+: [^ ]+ " entries "${out}")
  list(LENGTH entries count)
  list(LENGTH ${mode} expected)
  if(NOT count EQUAL expected)
    string(APPEND failures "${mode}: ${count} entries, not ${expected}\n")
  endif()
  foreach(row IN LISTS ${mode})
    string(REGEX MATCH "^([^=]+)=(.*)$" row "${row}")
    set(name "${program}.${CMAKE_MATCH_1}")
    set(state "${CMAKE_MATCH_2}")
    string(REPLACE "." "\\." pattern "${name}")
    if(NOT out MATCHES "Test +#[0-9]+: ${pattern} [^\n]*${state}")
      string(APPEND failures "${mode}: ${name} is not ${state}\n")
    endif()
  endforeach()

  # Every entry that runs shuffles its tests, with the fixed seed.
  string(REGEX MATCHALL "Randomizing tests' orders with a seed of 1217 " shuffled "${out}")
  string(REGEX MATCHALL "Google Test filter = " filtered "${out}")
  list(LENGTH shuffled shuffled)
  list(LENGTH filtered filtered)
  if(filtered EQUAL 0 OR NOT shuffled EQUAL filtered)
    string(APPEND failures "${mode}: ${shuffled} of ${filtered} entries run shuffled with seed 1217\n")
  endif()

  # The valued tests ran (a filter that matches nothing passes too).
  foreach(value 0 1)
    if(NOT out MATCHES "\\[       OK \\] Values/PrintedValues\\.Runs/${value} ")
      string(APPEND failures "${mode}: Values/PrintedValues.Runs/${value} did not run\n")
    endif()
  endforeach()
endforeach()

if(NOT failures STREQUAL "")
  message(FATAL_ERROR "${failures}ctest's last report:\n${out}${err}")
endif()
