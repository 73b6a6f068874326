# The English string table of the screens, copied into the bundle. Included by
# this folder's CMakeLists.txt and by the build test that rebuilds a bundle.
add_custom_command(
  OUTPUT ${VELKURANO_BUNDLE_DIR}/en.strings
  COMMAND ${CMAKE_COMMAND} -E make_directory ${VELKURANO_BUNDLE_DIR}
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_LIST_DIR}/en.strings
          ${VELKURANO_BUNDLE_DIR}/en.strings
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/en.strings
  VERBATIM)
add_custom_target(bundle_strings DEPENDS ${VELKURANO_BUNDLE_DIR}/en.strings)
add_dependencies(bundle bundle_strings)
set_property(GLOBAL APPEND PROPERTY VELKURANO_BUNDLE_FILES ${VELKURANO_BUNDLE_DIR}/en.strings)
