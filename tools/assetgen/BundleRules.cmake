# The `bundle` target. Each part (models/, sprites/, ...) writes its files into
# a directory of its own in the build, by rules that run when their inputs
# change; the bundle holds copies of them. At every build `bundle_sync` compares
# each bundle file with the part's copy, whatever their time stamps, and writes
# again any that is missing or differs in a byte: a file cut short or changed in
# place comes back as the build made it, at the cost of reading the bundle and
# the copies once. Included by this folder's CMakeLists.txt and by the build
# test that rebuilds a bundle with a finished build's generators, before the
# parts' BundleRules.cmake.
add_custom_target(bundle ALL
  COMMAND bundle_sync ${VELKURANO_BUNDLE_DIR} "$<TARGET_PROPERTY:bundle,VELKURANO_BUNDLE_PARTS>"
  COMMAND_EXPAND_LISTS
  COMMENT "Checking the bundle against what the generators made"
  VERBATIM)

# velkurano_bundle_part(<target> <dir>): building <target> makes the files of
# <dir>, which the bundle holds copies of.
function(velkurano_bundle_part target dir)
  add_dependencies(bundle ${target})
  set_property(TARGET bundle APPEND PROPERTY VELKURANO_BUNDLE_PARTS ${dir})
endfunction()
