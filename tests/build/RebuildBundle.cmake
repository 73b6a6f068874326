cmake_minimum_required(VERSION 3.25)
# Deleting the bundle, or one file of it, and building the `bundle` target
# brings back every file, byte for byte as the build under test made it. The
# bundle's rules run in a scratch tree with that build's generators
# (bundle-rules/), so the bundle the other tests read is only read. The
# scratch tree starts from a copy of the build's bundle, so that mostly what
# the deletions need is generated again.
#
#   cmake -DSOURCE_DIR=<sources> -DSCRATCH_DIR=<dir> -DGENERATOR=<name>
#         -DGENERATORS=<name>=<program>|... -DREFERENCE_DIR=<the build's bundle>
#         -P RebuildBundle.cmake
set(bundle "${SCRATCH_DIR}/bundle")

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output
                  ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${what} failed:\n${output}")
  endif()
endfunction()

function(build_bundle)
  run("building the bundle" "${CMAKE_COMMAND}" --build "${SCRATCH_DIR}" --target bundle
      --parallel 3)
endfunction()

# Every file of a bundle directory with its SHA-256, one a line.
function(bundle_contents out dir)
  file(GLOB_RECURSE files RELATIVE "${dir}" "${dir}/*")
  list(SORT files)
  set(text "")
  foreach(file ${files})
    file(SHA256 "${dir}/${file}" sum)
    string(APPEND text "${file} ${sum}\n")
  endforeach()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE "${SCRATCH_DIR}")
run("configuring ${SCRATCH_DIR}" "${CMAKE_COMMAND}" -S "${SOURCE_DIR}/tests/build/bundle-rules"
    -B "${SCRATCH_DIR}" -G "${GENERATOR}" -DVELKURANO_SOURCE_DIR=${SOURCE_DIR}
    "-DVELKURANO_GENERATORS=${GENERATORS}")
file(COPY "${REFERENCE_DIR}/" DESTINATION "${bundle}")
build_bundle()
# The generators write the same bytes as they did for the build.
bundle_contents(fresh "${REFERENCE_DIR}")
bundle_contents(copied "${bundle}")
if(NOT copied STREQUAL fresh)
  message(FATAL_ERROR "the generators wrote:\n${copied}\ninstead of the build's bundle:\n${fresh}")
endif()

foreach(what "car05.xbm" "the bundle")
  if(what STREQUAL "the bundle")
    file(REMOVE_RECURSE "${bundle}")
  else()
    file(REMOVE "${bundle}/${what}")
  endif()
  build_bundle()
  bundle_contents(rebuilt "${bundle}")
  if(NOT rebuilt STREQUAL fresh)
    message(FATAL_ERROR "after deleting ${what}, building the bundle gave:\n${rebuilt}\n"
                        "instead of the build's bundle:\n${fresh}")
  endif()
  message(STATUS "deleting ${what} and building the bundle brings it back as it was")
endforeach()
# Every file written is known to the build, as an output of a rule or named
# in a generator's depfile: otherwise deleting it alone would not bring it back.
file(STRINGS "${SCRATCH_DIR}/bundle-files.txt" declared)
file(STRINGS "${SCRATCH_DIR}/bundle-depfiles.txt" depfiles)
set(named "")
foreach(depfile ${depfiles})
  file(READ "${depfile}" text)
  string(REPLACE "\n" " " text "${text}")
  string(APPEND named "${text}")
endforeach()
file(GLOB written RELATIVE "${bundle}" "${bundle}/*")
foreach(file ${written})
  string(FIND "${named}" "${bundle}/${file} " at)
  if(NOT file IN_LIST declared AND at EQUAL -1)
    message(FATAL_ERROR "${file} is written into the bundle, but no rule declares it")
  endif()
endforeach()
file(REMOVE_RECURSE "${SCRATCH_DIR}")
