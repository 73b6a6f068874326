cmake_minimum_required(VERSION 3.25)
# Building the `bundle` target brings every file of the bundle back, byte for
# byte as the build under test made it, whatever happened to it: the bundle or
# one file deleted, or a file of each kind cut to half or with its middle byte
# changed in place, its time stamp then newer than the rules' inputs or put
# back as the build left it. The bundle's rules run in a scratch tree with
# that build's generators (bundle-rules/), so the bundle the other tests read
# is only read.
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
build_bundle()
# The generators write the same bytes as they did for the build.
bundle_contents(fresh "${REFERENCE_DIR}")
bundle_contents(built "${bundle}")
if(NOT built STREQUAL fresh)
  message(FATAL_ERROR "the generators wrote:\n${built}\ninstead of the build's bundle:\n${fresh}")
endif()

# One file of each kind: a model, a model texture of each format, the four
# atlases (world.png holds the flags), the string table, a WAV and an MP3. In
# each case every one of them is damaged the same way, and one build must
# bring all of them back.
set(kinds car05.xbm car05.png sky.jpg ui.png menu.png world.png background.png en.strings
          horn.wav newlife.mp3)
set(stamp "${SCRATCH_DIR}/time-stamp")
set(failed "")
foreach(damage "cut to half" "middle byte changed")
  foreach(time "newer" "as the build left it")
    foreach(kind ${kinds})
      set(file "${bundle}/${kind}")
      file(SIZE "${file}" size)
      math(EXPR half "${size} / 2")
      run("keeping the time stamp of ${kind}" touch -r "${file}" "${stamp}.${kind}")
      if(damage STREQUAL "cut to half")
        run("cutting ${kind}" truncate -s ${half} "${file}")
      else()
        file(READ "${file}" byte OFFSET ${half} LIMIT 1 HEX)
        if(byte STREQUAL "78")
          file(WRITE "${stamp}.byte" "y")
        else()
          file(WRITE "${stamp}.byte" "x")
        endif()
        run("changing ${kind}" dd "if=${stamp}.byte" "of=${file}" bs=1 seek=${half} count=1
            conv=notrunc)
      endif()
      if(time STREQUAL "newer")
        file(TOUCH_NOCREATE "${file}")
      else()
        run("putting back the time stamp of ${kind}" touch -r "${stamp}.${kind}" "${file}")
      endif()
    endforeach()
    build_bundle()
    foreach(kind ${kinds})
      file(SHA256 "${bundle}/${kind}" rebuilt)
      file(SHA256 "${REFERENCE_DIR}/${kind}" made)
      if(NOT rebuilt STREQUAL made)
        string(APPEND failed "  ${kind} ${damage}, time stamp ${time}\n")
        # The next cases start from the whole bundle.
        file(REMOVE_RECURSE "${bundle}/${kind}")
        file(COPY_FILE "${REFERENCE_DIR}/${kind}" "${bundle}/${kind}")
      endif()
    endforeach()
    bundle_contents(rebuilt "${bundle}")
    if(NOT rebuilt STREQUAL fresh)
      message(FATAL_ERROR "after damaging a file of each kind (${damage}, time stamp ${time}) "
                          "and building the bundle, the bundle is:\n${rebuilt}\n"
                          "instead of the build's bundle:\n${fresh}")
    endif()
  endforeach()
endforeach()
if(NOT failed STREQUAL "")
  message(FATAL_ERROR "building the bundle did not bring back, as the build made it:\n${failed}")
endif()
message(STATUS "a file of each kind damaged in place comes back as it was")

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

# Every file a generator writes is known to the build, as an output of a rule
# or named in the generator's depfile: otherwise deleting it alone from where
# the generator wrote it would not bring it back, and the bundle's copy would
# go unchecked.
file(STRINGS "${SCRATCH_DIR}/bundle-parts.txt" parts)
file(STRINGS "${SCRATCH_DIR}/bundle-files.txt" declared)
file(STRINGS "${SCRATCH_DIR}/bundle-depfiles.txt" depfiles)
set(named "")
foreach(depfile ${depfiles})
  file(READ "${depfile}" text)
  string(REPLACE "\n" " " text "${text}")
  string(APPEND named "${text}")
endforeach()
foreach(part ${parts})
  file(GLOB written "${part}/*")
  foreach(file ${written})
    string(FIND "${named}" "${file} " at)
    if(NOT file IN_LIST declared AND at EQUAL -1)
      message(FATAL_ERROR "${file} is written for the bundle, but no rule declares it")
    endif()
  endforeach()
endforeach()
file(REMOVE_RECURSE "${SCRATCH_DIR}")
