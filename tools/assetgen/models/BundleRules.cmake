# The models and model textures that assetgen_models writes for the bundle.
# The generator names every file it wrote in a depfile, so the stamp depends
# on them and a deleted one is written again. Included by this folder's
# CMakeLists.txt and by the build test that rebuilds a bundle with a finished
# build's generators.
set(_models_dir ${CMAKE_CURRENT_BINARY_DIR}/kept-models)
set(_stamp ${CMAKE_CURRENT_BINARY_DIR}/kept-models.stamp)
set(_depfile ${CMAKE_CURRENT_BINARY_DIR}/kept-models.d)
add_custom_command(
  OUTPUT ${_stamp}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_models_dir}
  COMMAND assetgen_models ${_models_dir} --depfile ${_depfile} ${_stamp}
  COMMAND ${CMAKE_COMMAND} -E touch ${_stamp}
  DEPENDS assetgen_models
  DEPFILE ${_depfile}
  COMMENT "Writing the models and model textures"
  VERBATIM)
add_custom_target(bundle_models DEPENDS ${_stamp})
velkurano_bundle_part(bundle_models ${_models_dir})
set_property(GLOBAL APPEND PROPERTY VELKURANO_BUNDLE_DEPFILES ${_depfile})
