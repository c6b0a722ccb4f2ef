# C# assemblies built with mcs (Mono's compiler, C# up to 7.2) as build steps.
#
# csharp_library(<target> OUTPUT <path.dll> SOURCES ... [REFERENCES <dll> ...] [DEFINES ...])
#   Writes <path.dll> and its <path.dll.mdb> symbols into the build tree.
include_guard(GLOBAL)
find_program(MCS_PROGRAM mcs REQUIRED)

function(csharp_library target)
  cmake_parse_arguments(ARG "" "OUTPUT" "SOURCES;REFERENCES;DEFINES" ${ARGN})
  set(flags -nologo -target:library -debug -langversion:7.2 -warnaserror+ -out:${ARG_OUTPUT})
  foreach(ref IN LISTS ARG_REFERENCES)
    list(APPEND flags -r:${ref})
  endforeach()
  foreach(def IN LISTS ARG_DEFINES)
    list(APPEND flags -define:${def})
  endforeach()
  add_custom_command(OUTPUT ${ARG_OUTPUT} ${ARG_OUTPUT}.mdb
    COMMAND ${MCS_PROGRAM} ${flags} ${ARG_SOURCES}
    DEPENDS ${ARG_SOURCES} ${ARG_REFERENCES}
    COMMENT "mcs ${target}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${ARG_OUTPUT})
endfunction()
