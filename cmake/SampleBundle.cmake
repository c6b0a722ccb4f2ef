# sample_bundle(<name> <folder> <file>)
#   Packs the calling folder's <folder>/ into <file> in the build tree with the bundle tool, as
#   a game's build packs its assets: target sample_<name>_bundle, path in SAMPLE_<NAME>_BUNDLE.
function(sample_bundle name folder file)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*)
  set(output ${CMAKE_CURRENT_BINARY_DIR}/${file})
  add_custom_command(
    OUTPUT ${output}
    COMMAND bundle pack ${CMAKE_CURRENT_SOURCE_DIR}/${folder} -o ${output}
    DEPENDS bundle ${sources}
    COMMENT "Packing the sample bundle ${file}"
    VERBATIM)
  add_custom_target(sample_${name}_bundle ALL DEPENDS ${output})
  string(TOUPPER ${name} upper)
  set(SAMPLE_${upper}_BUNDLE ${output} CACHE INTERNAL "the sample bundle ${file}")
endfunction()
