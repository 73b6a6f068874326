# The models and model textures that assetgen_models writes into the bundle.
# The generator names every file it wrote in a depfile, so the stamp depends
# on them and a deleted one is written again. Included by this folder's
# CMakeLists.txt and by the build test that rebuilds a bundle with a finished
# build's generators.
set(_stamp ${CMAKE_CURRENT_BINARY_DIR}/models.stamp)
set(_depfile ${CMAKE_CURRENT_BINARY_DIR}/models.d)
add_custom_command(
  OUTPUT ${_stamp}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${VELKURANO_BUNDLE_DIR}
  COMMAND assetgen_models ${VELKURANO_BUNDLE_DIR} --depfile ${_depfile} ${_stamp}
  COMMAND ${CMAKE_COMMAND} -E touch ${_stamp}
  DEPENDS assetgen_models
  DEPFILE ${_depfile}
  COMMENT "Writing the models and model textures into the bundle"
  VERBATIM)
add_custom_target(bundle_models DEPENDS ${_stamp})
add_dependencies(bundle bundle_models)
set_property(GLOBAL APPEND PROPERTY VELKURANO_BUNDLE_DEPFILES ${_depfile})
