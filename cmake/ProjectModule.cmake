# Helpers that give every folder the same shape.
#
# project_module(<target> [PROGRAM <name>] [DEPS ...] [PRIVATE_DEPS ...] [TEST_DEPS ...] [COMPILE_OPTIONS ...])
#   In the calling folder: *.cpp form the library <target>, *_test.cpp its unit-test program
#   (<target>_tests, label "unit"), and each NAME_fuzz.cpp a libFuzzer entry point. With
#   PROJECT_FUZZ the entry point becomes the fuzzer fuzz_NAME; otherwise it is linked with a
#   replay driver and run over fuzz_seeds/NAME/ as a regression test, so seeds and past crashes
#   keep being checked by ./dev test. COMPILE_OPTIONS apply to all of the folder's code.
#   With PROGRAM (command-line tools), main.cpp becomes that program over the library, and the
#   unit tests get its path as TOOL_PROGRAM_PATH.
#
# project_integration_test(<name> SOURCES ... DEPS ...)   label "integration"
# project_bench(<name> DEPS ...)                          bench/<name>.cpp, run by ./dev bench

set(PROJECT_FUZZ_REPLAY_MAIN ${CMAKE_CURRENT_LIST_DIR}/fuzz_replay_main.cpp)

# A cross build runs its tests (and gtest's test discovery) through CMAKE_CROSSCOMPILING_EMULATOR.
# Those tests see ONDREL_EMULATED=1, so tests whose outcome depends on speed can skip there.
# PROJECT_RUN_PREFIX starts the shell command of a program a test runs (the emulator there).
set(PROJECT_TEST_ENVIRONMENT)
set(PROJECT_RUN_PREFIX)
if(CMAKE_CROSSCOMPILING_EMULATOR)
  set(PROJECT_TEST_ENVIRONMENT ONDREL_EMULATED=1)
  set(PROJECT_RUN_PREFIX "${CMAKE_CROSSCOMPILING_EMULATOR} ")
endif()

function(project_add_gtest target label)
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 120
    PROPERTIES LABELS ${label} TIMEOUT 300 ENVIRONMENT "${PROJECT_TEST_ENVIRONMENT}")
endfunction()

function(project_module target)
  cmake_parse_arguments(ARG "" "PROGRAM" "DEPS;PRIVATE_DEPS;TEST_DEPS;COMPILE_OPTIONS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(lib_sources)
  set(test_sources)
  set(fuzz_sources)
  foreach(src IN LISTS sources)
    if(ARG_PROGRAM AND src MATCHES "/main\\.cpp$")
      continue()
    elseif(src MATCHES "_test\\.cpp$")
      list(APPEND test_sources ${src})
    elseif(src MATCHES "_fuzz\\.cpp$")
      list(APPEND fuzz_sources ${src})
    else()
      list(APPEND lib_sources ${src})
    endif()
  endforeach()

  if(lib_sources)
    add_library(${target} STATIC ${lib_sources})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
    target_compile_options(${target} PRIVATE ${ARG_COMPILE_OPTIONS})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
  endif()

  if(ARG_PROGRAM)
    add_executable(${ARG_PROGRAM} ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp)
    target_link_libraries(${ARG_PROGRAM} PRIVATE ${target})
  endif()

  # The fuzz build makes fuzzers only (clang 14 cannot emit debug info for some coroutine tests).
  if(test_sources AND NOT PROJECT_FUZZ)
    add_executable(${target}_tests ${test_sources})
    target_link_libraries(${target}_tests PRIVATE ${target} ${ARG_TEST_DEPS} GTest::gmock_main)
    target_compile_options(${target}_tests PRIVATE ${ARG_COMPILE_OPTIONS})
    if(ARG_PROGRAM)
      target_compile_definitions(${target}_tests PRIVATE TOOL_PROGRAM_PATH="${PROJECT_RUN_PREFIX}$<TARGET_FILE:${ARG_PROGRAM}>")
      add_dependencies(${target}_tests ${ARG_PROGRAM})
    endif()
    project_add_gtest(${target}_tests unit)
  endif()

  foreach(src IN LISTS fuzz_sources)
    get_filename_component(stem ${src} NAME_WE)
    string(REGEX REPLACE "_fuzz$" "" fuzz_name ${stem})
    if(PROJECT_FUZZ)
      add_executable(fuzz_${fuzz_name} ${src})
      target_link_libraries(fuzz_${fuzz_name} PRIVATE ${target})
      target_link_options(fuzz_${fuzz_name} PRIVATE -fsanitize=fuzzer)
    else()
      add_executable(fuzz_${fuzz_name}_replay ${src} ${PROJECT_FUZZ_REPLAY_MAIN})
      target_link_libraries(fuzz_${fuzz_name}_replay PRIVATE ${target})
      add_test(NAME fuzz_replay.${fuzz_name}
               COMMAND fuzz_${fuzz_name}_replay ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_seeds/${fuzz_name})
      set_tests_properties(fuzz_replay.${fuzz_name} PROPERTIES LABELS unit TIMEOUT 300
                           ENVIRONMENT "${PROJECT_TEST_ENVIRONMENT}")
    endif()
  endforeach()
endfunction()

function(project_integration_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gmock_main)
  project_add_gtest(${name} integration)
endfunction()

function(project_bench name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  add_executable(${name} ${CMAKE_CURRENT_SOURCE_DIR}/${name}.cpp)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
endfunction()
