# The sounds that sound_gen synthesises for the bundle, the MP3s encoded by
# LAME from its work files. Included by this folder's CMakeLists.txt and by the
# build test that rebuilds a bundle with a finished build's generators.
find_program(LAME_EXECUTABLE lame REQUIRED)

set(_sounds_dir ${CMAKE_CURRENT_BINARY_DIR}/kept-sounds)
set(_work ${CMAKE_CURRENT_BINARY_DIR}/wav)
set(_wav_names click1 Crash2 horn clap submission2 brake engine)
set(_mp3_names start2 driftlow Blinker newlife)
set(_outputs)
foreach(_n ${_wav_names})
  list(APPEND _outputs ${_sounds_dir}/${_n}.wav)
endforeach()
set(_mp3_work)
foreach(_n ${_mp3_names})
  list(APPEND _mp3_work ${_work}/${_n}.wav)
endforeach()

add_custom_command(
  OUTPUT ${_outputs} ${_mp3_work}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_sounds_dir} ${_work}
  COMMAND sound_gen ${_sounds_dir} ${_work}
  DEPENDS sound_gen
  COMMENT "Synthesising the sounds"
  VERBATIM)

# Constant bit rate with the encoder-delay tag, so players can loop gaplessly.
set(_mp3_outputs)
foreach(_n ${_mp3_names})
  add_custom_command(
    OUTPUT ${_sounds_dir}/${_n}.mp3
    COMMAND ${LAME_EXECUTABLE} --quiet --noreplaygain -b 128 -m m ${_work}/${_n}.wav
            ${_sounds_dir}/${_n}.mp3
    DEPENDS ${_work}/${_n}.wav
    VERBATIM)
  list(APPEND _mp3_outputs ${_sounds_dir}/${_n}.mp3)
endforeach()

add_custom_target(bundle_sounds DEPENDS ${_outputs} ${_mp3_outputs})
velkurano_bundle_part(bundle_sounds ${_sounds_dir})
set_property(GLOBAL APPEND PROPERTY VELKURANO_BUNDLE_FILES ${_outputs} ${_mp3_outputs})
