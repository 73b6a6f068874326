# The four atlases that sprite_gen paints into the bundle. Included by this
# folder's CMakeLists.txt and by the build test that rebuilds a bundle with a
# finished build's generators.
set(_sprite_outputs ${VELKURANO_BUNDLE_DIR}/ui.png ${VELKURANO_BUNDLE_DIR}/menu.png
                    ${VELKURANO_BUNDLE_DIR}/world.png ${VELKURANO_BUNDLE_DIR}/background.png)
add_custom_command(
  OUTPUT ${_sprite_outputs}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${VELKURANO_BUNDLE_DIR}
  COMMAND sprite_gen ${VELKURANO_BUNDLE_DIR}
  DEPENDS sprite_gen
  COMMENT "Painting the sprite atlases"
  VERBATIM)
add_custom_target(bundle_sprites DEPENDS ${_sprite_outputs})
add_dependencies(bundle bundle_sprites)
set_property(GLOBAL APPEND PROPERTY VELKURANO_BUNDLE_FILES ${_sprite_outputs})
