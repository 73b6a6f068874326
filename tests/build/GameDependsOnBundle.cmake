cmake_minimum_required(VERSION 3.25)
# Building the game alone, as the README's run command does, must build the
# bundle it reads at start, whatever order the folders are added in. A scratch
# tree of the sources is configured (not built) and CMake's file API says
# which targets the game program depends on.
#
#   cmake -DSOURCE_DIR=<sources> -DSCRATCH_DIR=<dir> -DGENERATOR=<name> -P GameDependsOnBundle.cmake
file(REMOVE_RECURSE "${SCRATCH_DIR}")
file(WRITE "${SCRATCH_DIR}/.cmake/api/v1/query/codemodel-v2" "")
execute_process(
  COMMAND "${CMAKE_COMMAND}" -S "${SOURCE_DIR}" -B "${SCRATCH_DIR}" -G "${GENERATOR}"
          -DVELKURANO_BUILD_TESTS=OFF
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "configuring ${SCRATCH_DIR} failed:\n${output}")
endif()

set(reply "${SCRATCH_DIR}/.cmake/api/v1/reply")
file(GLOB codemodel_file "${reply}/codemodel-v2-*.json")
file(READ "${codemodel_file}" codemodel)
string(JSON targets GET "${codemodel}" configurations 0 targets)
string(JSON target_count LENGTH "${targets}")
math(EXPR last "${target_count} - 1")
set(game_file "")
foreach(i RANGE ${last})
  string(JSON name GET "${targets}" ${i} name)
  if(name STREQUAL "velkurano")
    string(JSON game_file GET "${targets}" ${i} jsonFile)
  endif()
endforeach()
if(game_file STREQUAL "")
  message(FATAL_ERROR "no velkurano target in ${codemodel_file}")
endif()

file(READ "${reply}/${game_file}" game)
set(dependencies "")
string(JSON dependency_list ERROR_VARIABLE none GET "${game}" dependencies)
if(NOT none)
  string(JSON dependency_count LENGTH "${dependency_list}")
  math(EXPR last "${dependency_count} - 1")
  foreach(i RANGE ${last})
    string(JSON id GET "${dependency_list}" ${i} id)
    string(REGEX REPLACE "::.*" "" id "${id}")
    list(APPEND dependencies ${id})
  endforeach()
endif()
file(REMOVE_RECURSE "${SCRATCH_DIR}")
if(NOT "bundle" IN_LIST dependencies)
  message(FATAL_ERROR "building velkurano does not build the bundle; it depends on: ${dependencies}")
endif()
message(STATUS "velkurano depends on: ${dependencies}")
