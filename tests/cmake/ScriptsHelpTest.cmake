# cmake -P: ./run.sh and ./test.sh with --help or -h print their usage (the
# comment at the top of the script, without its marks) and stop. Each
# script is run alone in a folder of its own, without the helper scripts it
# sources before it builds: a script that went on would fail there and
# leave something behind; another first word does go on (and fails).
#
#   -DSOURCE=<the project's folder> -DWORK=<folder of the test's own>
cmake_minimum_required(VERSION 3.25)

find_program(BASH bash REQUIRED)
set(failures "")
foreach(script run.sh test.sh)
  set(folder "${WORK}/${script}")
  file(REMOVE_RECURSE "${folder}")
  file(MAKE_DIRECTORY "${folder}")
  file(COPY "${SOURCE}/${script}" DESTINATION "${folder}")
  foreach(word --help -h)
    execute_process(COMMAND ${BASH} "${folder}/${script}" ${word} WORKING_DIRECTORY "${folder}"
                    RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
    file(GLOB left RELATIVE "${folder}" "${folder}/*")
    if(NOT code EQUAL 0)
      string(APPEND failures "${script} ${word}: exit code ${code}: ${err}\n")
    endif()
    if(NOT out MATCHES "^Installs what is missing, builds the "
       OR NOT out MATCHES "\n  \\./${script} --help \\(or -h\\) +this text; nothing is built or "
       OR out MATCHES "#" OR out MATCHES "set -euo")
      string(APPEND failures "${script} ${word}: not its usage:\n${out}\n")
    endif()
    if(NOT err STREQUAL "")
      string(APPEND failures "${script} ${word}: standard error: ${err}\n")
    endif()
    if(NOT left STREQUAL "${script}")
      string(APPEND failures "${script} ${word}: left behind: ${left}\n")
    endif()
  endforeach()
  # Another first word goes on to the build, which fails in this folder.
  execute_process(COMMAND ${BASH} "${folder}/${script}" --helpful WORKING_DIRECTORY "${folder}"
                  RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(code EQUAL 0 OR NOT err MATCHES "deps\\.sh")
    string(APPEND failures "${script} --helpful: went no further than the usage (${code}): ${out}${err}\n")
  endif()
endforeach()

if(failures)
  message(FATAL_ERROR "${failures}")
endif()
