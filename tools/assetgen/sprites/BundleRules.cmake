# The four atlases that sprite_gen paints for the bundle. Included by this
# folder's CMakeLists.txt and by the build test that rebuilds a bundle with a
# finished build's generators.
set(_sprites_dir ${CMAKE_CURRENT_BINARY_DIR}/kept-sprites)
set(_sprite_outputs ${_sprites_dir}/ui.png ${_sprites_dir}/menu.png ${_sprites_dir}/world.png
                    ${_sprites_dir}/background.png)
add_custom_command(
  OUTPUT ${_sprite_outputs}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_sprites_dir}
  COMMAND sprite_gen ${_sprites_dir}
  DEPENDS sprite_gen
  COMMENT "Painting the sprite atlases"
  VERBATIM)
add_custom_target(bundle_sprites DEPENDS ${_sprite_outputs})
velkurano_bundle_part(bundle_sprites ${_sprites_dir})
set_property(GLOBAL APPEND PROPERTY VELKURANO_BUNDLE_FILES ${_sprite_outputs})
