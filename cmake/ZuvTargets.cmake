# Build helpers: one call adds a platform service, an engine library, a
# program, a test program or a benchmark with the project's conventions.
#
#   zuv_platform_library(kernel SOURCES ... [LINKS ...])
#       -> target zwin_kernel, file <build>/bin/libzwin_kernel.so,
#          public include folder platform/kernel/include
#   zuv_engine_library(ZKern SOURCES ... [LINKS ...] [INCLUDES ...])
#       -> target ZKernDLL, file <build>/bin/ZKernDLL.so, hidden symbols,
#          export macro ZKERN_API from the generated header "ZKernApi.h"
#   zuv_program(GrubsHavoc SOURCES ... [LINKS ...] [ENGINE_HOST])
#   zuv_test(ZKernTests LABEL ZKern SOURCES ... [LINKS ...] [ENGINE_HOST] [GL] [EACH_TEST])
#       -> a GoogleTest program; ctest runs each of its suites in a process of
#          its own (EACH_TEST: each of its tests)
#   zuv_benchmark(ZKernBench SOURCES ... [LINKS ...] [ENGINE_HOST])
#       -> a Google Benchmark program; with ENGINE_HOST it has its own main
#          and starts the engine with ZuvBenchEngine (ZuvBenchHost.h)
#   zuv_ratio_benchmark(ZRegionBench SOURCES ... [LINKS ...] [ENGINE_HOST])
#       -> a side-by-side program (ZuvBenchRatio.h) that prints ratios
# Benchmarks are built with the tests and run by no test.

set(ZUV_BIN ${CMAKE_BINARY_DIR}/bin)
set(ZUV_GTEST_GROUPS_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/ZuvGTestGroups.cmake)
set(ZUV_GENERATED_INCLUDE ${CMAKE_BINARY_DIR}/include)
file(MAKE_DIRECTORY ${ZUV_BIN} ${ZUV_GENERATED_INCLUDE})

# The LeakSanitizer suppressions of the system libraries' leaks, for the
# tests that open a GL window (and the programs they run).
set(ZUV_LSAN_SUPPRESSIONS ${PROJECT_SOURCE_DIR}/tests/lsan-suppressions.txt)
# The environment entry that hands them to a program cmake runs.
set(ZUV_LSAN_ENV "LSAN_OPTIONS=suppressions=${ZUV_LSAN_SUPPRESSIONS}:print_suppressions=0")

set(ZUV_HEADLESS_ENV
    "SDL_VIDEODRIVER=offscreen"
    "SDL_AUDIODRIVER=dummy"
    "ALSOFT_DRIVERS=null"
    "SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS=1"
    # Programs that scripts start are logged, not run, in tests.
    "REELPLAY_ALLOW_EXEC=0"
    # Presents do not wait for a refresh of the display: the tests that
    # draw every frame measure nothing about pacing (the pacing tests set
    # their own), and waiting made the game's end-to-end runs a fifth slower.
    "vblank_mode=0")

# Adds every immediate subfolder of <dir> that has a CMakeLists.txt.
function(zuv_add_subdirectories dir)
  file(GLOB children LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${child} AND EXISTS ${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

function(_zuv_binary_properties target)
  set_target_properties(${target} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${ZUV_BIN}
    LIBRARY_OUTPUT_DIRECTORY ${ZUV_BIN}
    BUILD_RPATH "$ORIGIN"
    INSTALL_RPATH "$ORIGIN"
    BUILD_WITH_INSTALL_RPATH OFF)
  # RUNPATH (not RPATH), so dlopen from inside a library uses $ORIGIN too.
  target_link_options(${target} PRIVATE "LINKER:--enable-new-dtags")
endfunction()

function(zuv_platform_library name)
  cmake_parse_arguments(A "" "" "SOURCES;LINKS;PRIVATE_LINKS" ${ARGN})
  set(target zwin_${name})
  add_library(${target} SHARED ${A_SOURCES})
  _zuv_binary_properties(${target})
  target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
  target_link_libraries(${target} PUBLIC ${A_LINKS} PRIVATE ${A_PRIVATE_LINKS})
endfunction()

function(zuv_engine_library name)
  cmake_parse_arguments(A "PLUGIN" "" "SOURCES;LINKS;PRIVATE_LINKS;INCLUDES" ${ARGN})
  set(target ${name}DLL)
  string(TOUPPER ${name} upper)
  set(ZUV_API_MACRO ${upper}_API)
  set(ZUV_API_LIBRARY ${target})
  configure_file(${PROJECT_SOURCE_DIR}/cmake/Api.h.in
                 ${ZUV_GENERATED_INCLUDE}/${name}Api.h @ONLY)
  add_library(${target} SHARED ${A_SOURCES})
  _zuv_binary_properties(${target})
  set_target_properties(${target} PROPERTIES
    PREFIX ""
    OUTPUT_NAME ${target}
    CXX_VISIBILITY_PRESET hidden
    C_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  target_compile_definitions(${target} PRIVATE ${upper}_BUILDING)
  target_include_directories(${target} PUBLIC ${ZUV_GENERATED_INCLUDE}
                                             ${CMAKE_CURRENT_SOURCE_DIR}
                                             ${A_INCLUDES})
  target_link_libraries(${target} PUBLIC ${A_LINKS} PRIVATE ${A_PRIVATE_LINKS})
endfunction()

function(zuv_program name)
  cmake_parse_arguments(A "ENGINE_HOST" "" "SOURCES;LINKS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  _zuv_binary_properties(${name})
  target_link_libraries(${name} PRIVATE ${A_LINKS})
  if(A_ENGINE_HOST)
    # The engine looks up the host's exported configuration table.
    set_target_properties(${name} PROPERTIES ENABLE_EXPORTS ON)
  endif()
endfunction()

function(zuv_test name)
  cmake_parse_arguments(A "ENGINE_HOST;GL;EACH_TEST" "LABEL" "SOURCES;LINKS" ${ARGN})
  if(NOT ZUV_TESTS)
    return()
  endif()
  add_executable(${name} ${A_SOURCES})
  _zuv_binary_properties(${name})
  target_link_libraries(${name} PRIVATE ${A_LINKS} GTest::gtest GTest::gmock)
  if(NOT A_ENGINE_HOST)
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  else()
    set_target_properties(${name} PROPERTIES ENABLE_EXPORTS ON)
  endif()
  set(env ${ZUV_HEADLESS_ENV})
  if(A_GL)
    # Mesa keeps a little memory until exit: its leaks are suppressed, the
    # project's own fail the test.
    list(APPEND env ${ZUV_LSAN_ENV})
  endif()
  # The headless environment reaches each test through `env` as the test
  # launcher, which the registrations below put before the program.
  find_program(ZUV_ENV_PROGRAM env REQUIRED)
  set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${ZUV_ENV_PROGRAM};${env}")
  # ctest finds the program's tests when it runs (ZuvGTestGroups.cmake): one
  # ctest test per GoogleTest suite, or with EACH_TEST one per test.
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_tests.cmake)
  set(each FALSE)
  if(A_EACH_TEST)
    set(each TRUE)
  endif()
  file(WRITE ${include_file}
    "set(_zuv_exe [==[${ZUV_BIN}/${name}]==])\n"
    "set(_zuv_launcher [==[${ZUV_ENV_PROGRAM};${env}]==])\n"
    "set(_zuv_props [==[LABELS;${A_LABEL};TIMEOUT;1800;WORKING_DIRECTORY;${ZUV_BIN}]==])\n"
    "set(_zuv_cache [==[${CMAKE_CURRENT_BINARY_DIR}/${name}_groups.cmake]==])\n"
    "set(_zuv_each ${each})\n"
    "include([==[${ZUV_GTEST_GROUPS_SCRIPT}]==])\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()

function(zuv_benchmark name)
  cmake_parse_arguments(A "ENGINE_HOST" "" "SOURCES;LINKS" ${ARGN})
  find_package(benchmark QUIET)
  if(NOT benchmark_FOUND)
    return()
  endif()
  add_executable(${name} ${A_SOURCES})
  _zuv_binary_properties(${name})
  target_link_libraries(${name} PRIVATE ${A_LINKS} benchmark::benchmark)
  if(A_ENGINE_HOST)
    set_target_properties(${name} PROPERTIES ENABLE_EXPORTS ON)
    target_link_libraries(${name} PRIVATE ZuvBenchHost)
  else()
    target_link_libraries(${name} PRIVATE benchmark::benchmark_main)
  endif()
endfunction()

function(zuv_ratio_benchmark name)
  cmake_parse_arguments(A "ENGINE_HOST" "" "SOURCES;LINKS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  _zuv_binary_properties(${name})
  target_link_libraries(${name} PRIVATE ${A_LINKS} ZuvBench)
  if(A_ENGINE_HOST)
    set_target_properties(${name} PROPERTIES ENABLE_EXPORTS ON)
    target_link_libraries(${name} PRIVATE ZuvBenchHost)
  endif()
endfunction()
