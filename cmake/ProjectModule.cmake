# Helpers that give every folder the same shape.
#
# project_module(<target> [PROGRAM <name>] [DEPS ...] [PRIVATE_DEPS ...] [TEST_DEPS ...] [COMPILE_OPTIONS ...]
#                [INTERNAL_HEADERS ...])
#   In the calling folder: *.cpp form the library <target>, *_test.cpp its unit-test program
#   (<target>_tests, label "unit"), and each NAME_fuzz.cpp a libFuzzer entry point. With
#   PROJECT_FUZZ the entry point becomes the fuzzer fuzz_NAME; otherwise it is linked with a
#   replay driver and run over fuzz_seeds/NAME/ as a regression test, so seeds and past crashes
#   keep being checked by ./dev test. COMPILE_OPTIONS apply to all of the folder's code.
#   With PROGRAM (command-line tools), main.cpp becomes that program over the library, and the
#   unit tests get its path as TOOL_PROGRAM_PATH.
#   Install: a library joins the exported package as Ondrel::<target> with its headers under
#   include/ondrel/<folder>, except INTERNAL_HEADERS and headers with "test" in their name; a
#   PROGRAM is installed to bin (its library stays private to it). Tests need BUILD_TESTING.
#
# project_install_package()   once, after every module: Ondrel::engine, Ondrel::framework and
#                             lib/cmake/Ondrel/OndrelConfig.cmake
#
# project_integration_test(<name> SOURCES ... DEPS ...)   label "integration"
# project_bench(<name> DEPS ...)                          bench/<name>.cpp, run by ./dev bench

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(PROJECT_FUZZ_REPLAY_MAIN ${CMAKE_CURRENT_LIST_DIR}/fuzz_replay_main.cpp)
set(PROJECT_INCLUDE_INSTALL_DIR ${CMAKE_INSTALL_INCLUDEDIR}/ondrel)
set(PROJECT_PACKAGE_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Ondrel)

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
  cmake_parse_arguments(ARG "" "PROGRAM" "DEPS;PRIVATE_DEPS;TEST_DEPS;COMPILE_OPTIONS;INTERNAL_HEADERS" ${ARGN})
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
    target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>
                                                $<INSTALL_INTERFACE:${PROJECT_INCLUDE_INSTALL_DIR}>)
    target_link_libraries(${target} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
    target_compile_options(${target} PRIVATE ${ARG_COMPILE_OPTIONS})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>
                                                   $<INSTALL_INTERFACE:${PROJECT_INCLUDE_INSTALL_DIR}>)
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
  endif()

  if(ARG_PROGRAM)
    add_executable(${ARG_PROGRAM} ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp)
    target_link_libraries(${ARG_PROGRAM} PRIVATE ${target})
    install(TARGETS ${ARG_PROGRAM} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  else()
    project_install_library(${target} "${ARG_INTERNAL_HEADERS}" "${ARG_DEPS};${ARG_PRIVATE_DEPS}")
  endif()

  # The fuzz build makes fuzzers only (clang 14 cannot emit debug info for some coroutine tests).
  if(test_sources AND NOT PROJECT_FUZZ AND BUILD_TESTING)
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
    elseif(BUILD_TESTING)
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

function(project_install_library target internal_headers deps)
  install(TARGETS ${target} EXPORT OndrelTargets ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  foreach(header IN LISTS headers)
    get_filename_component(name ${header} NAME)
    if(NOT name MATCHES "test" AND NOT name IN_LIST internal_headers)
      install(FILES ${header} DESTINATION ${PROJECT_INCLUDE_INSTALL_DIR}/${folder})
    endif()
  endforeach()
  set_property(GLOBAL APPEND PROPERTY PROJECT_PACKAGE_MODULES ${target})
  # Read here: a pkg-config target is visible only in the folder that made it.
  foreach(dep IN LISTS deps)
    if(dep MATCHES "::")
      string(MAKE_C_IDENTIFIER ${dep} key)
      project_package_dependency_text(${dep} text)
      set_property(GLOBAL PROPERTY PROJECT_PACKAGE_DEPENDENCY_${key} "${text}")
      set_property(GLOBAL APPEND PROPERTY PROJECT_PACKAGE_DEPENDENCIES ${key})
    endif()
  endforeach()
endfunction()

# The package's dependencies, found again in the consumer: a namespaced target by its package
# (SQLite::SQLite3 comes from SQLite3), a pkg-config target as an imported target carrying
# what pkg-config gave this build.
function(project_package_dependency_text dep out)
  if(dep MATCHES "^PkgConfig::")
    set(text "if(NOT TARGET ${dep})\n  add_library(${dep} INTERFACE IMPORTED)\n")
    foreach(property INTERFACE_LINK_LIBRARIES INTERFACE_INCLUDE_DIRECTORIES INTERFACE_COMPILE_OPTIONS
                     INTERFACE_LINK_OPTIONS INTERFACE_LINK_DIRECTORIES)
      get_target_property(value ${dep} ${property})
      if(value)
        string(APPEND text "  set_property(TARGET ${dep} PROPERTY ${property} \"${value}\")\n")
      endif()
    endforeach()
    string(APPEND text "endif()\n")
  else()
    string(REGEX REPLACE "::.*" "" package ${dep})
    if(package STREQUAL "SQLite")
      set(package SQLite3)
    endif()
    set(text "find_dependency(${package})\n")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

function(project_install_package)
  get_property(modules GLOBAL PROPERTY PROJECT_PACKAGE_MODULES)
  add_library(ondrel_engine INTERFACE)
  add_library(ondrel_framework INTERFACE)
  set_target_properties(ondrel_engine PROPERTIES EXPORT_NAME engine)
  set_target_properties(ondrel_framework PROPERTIES EXPORT_NAME framework)
  foreach(module IN LISTS modules)
    if(module MATCHES "^engine_")
      target_link_libraries(ondrel_engine INTERFACE ${module})
    elseif(module MATCHES "^fw_")
      target_link_libraries(ondrel_framework INTERFACE ${module})
    endif()
  endforeach()
  target_link_libraries(ondrel_framework INTERFACE ondrel_engine)
  install(TARGETS ondrel_engine ondrel_framework EXPORT OndrelTargets)
  install(EXPORT OndrelTargets NAMESPACE Ondrel:: DESTINATION ${PROJECT_PACKAGE_INSTALL_DIR})

  get_property(deps GLOBAL PROPERTY PROJECT_PACKAGE_DEPENDENCIES)
  list(REMOVE_DUPLICATES deps)
  set(found "")
  foreach(key IN LISTS deps)
    get_property(text GLOBAL PROPERTY PROJECT_PACKAGE_DEPENDENCY_${key})
    string(FIND "${found}" "${text}" at)
    if(at EQUAL -1)
      string(APPEND found "${text}")
    endif()
  endforeach()
  set(config ${PROJECT_BINARY_DIR}/package/OndrelConfig.cmake)
  file(WRITE ${config}
       "# The Ondrel client framework: Ondrel::framework, Ondrel::engine and one target per module.\n"
       "include(CMakeFindDependencyMacro)\n"
       "${found}"
       "include(\"\${CMAKE_CURRENT_LIST_DIR}/OndrelTargets.cmake\")\n")
  write_basic_package_version_file(${PROJECT_BINARY_DIR}/package/OndrelConfigVersion.cmake
                                   VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
  install(FILES ${config} ${PROJECT_BINARY_DIR}/package/OndrelConfigVersion.cmake
          DESTINATION ${PROJECT_PACKAGE_INSTALL_DIR})
endfunction()
