# Installs this build into a fresh prefix, then configures, builds and runs a game's program
# against the installed package, and configures the project without its tests and benchmarks.
# -D: BUILD_DIR, SOURCE_DIR, WORK_DIR, CXX_COMPILER, CXX_FLAGS, LINKER_FLAGS, GENERATOR
cmake_minimum_required(VERSION 3.25)

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    list(JOIN ARGN " " command)
    message(FATAL_ERROR "failed (${status}): ${command}\n${out}\n${err}")
  endif()
  set(output "${out}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})

foreach(present include/ondrel/engine/core/engine.h include/ondrel/framework/core/game_logger.h
        lib/libengine_core.a lib/cmake/Ondrel/OndrelConfig.cmake lib/ondrel/Ondrel.Framework.dll bin/client)
  if(NOT EXISTS ${prefix}/${present})
    message(FATAL_ERROR "the package lacks ${present}")
  endif()
endforeach()
file(GLOB_RECURSE test_headers RELATIVE ${prefix} ${prefix}/include/*test*.h)
foreach(internal include/ondrel/engine/core/world.h include/ondrel/engine/platform/atomic_file_calls.h ${test_headers})
  if(EXISTS ${prefix}/${internal})
    message(FATAL_ERROR "the package holds the internal header ${internal}")
  endif()
endforeach()

run(${CMAKE_COMMAND} -S ${SOURCE_DIR}/tests/package/consumer -B ${WORK_DIR}/consumer -G ${GENERATOR}
    -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_CXX_COMPILER=${CXX_COMPILER} "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}"
    "-DCMAKE_EXE_LINKER_FLAGS=${LINKER_FLAGS}")
run(${CMAKE_COMMAND} --build ${WORK_DIR}/consumer)
run(${WORK_DIR}/consumer/consumer ${WORK_DIR}/folders)
set(reported "${output}")
if(NOT reported MATCHES "frames 3, events 1, binding assembly installed")
  message(FATAL_ERROR "the consumer reported: ${reported}")
endif()

# GTest and Google Benchmark are needed only with BUILD_TESTING.
run(${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK_DIR}/without-tests -G ${GENERATOR} -DBUILD_TESTING=OFF
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON)
message(STATUS "package consumer built and ran: ${reported}")
file(REMOVE_RECURSE ${WORK_DIR})
