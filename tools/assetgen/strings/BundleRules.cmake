# The English string table of the screens, copied for the bundle. Included by
# this folder's CMakeLists.txt and by the build test that rebuilds a bundle.
set(_strings_dir ${CMAKE_CURRENT_BINARY_DIR}/kept-strings)
add_custom_command(
  OUTPUT ${_strings_dir}/en.strings
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_strings_dir}
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_LIST_DIR}/en.strings ${_strings_dir}/en.strings
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/en.strings
  VERBATIM)
add_custom_target(bundle_strings DEPENDS ${_strings_dir}/en.strings)
velkurano_bundle_part(bundle_strings ${_strings_dir})
set_property(GLOBAL APPEND PROPERTY VELKURANO_BUNDLE_FILES ${_strings_dir}/en.strings)
