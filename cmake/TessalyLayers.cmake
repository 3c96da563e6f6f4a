# A layer is one folder of sources built as one static library that may use only the
# layers it names. The rule is checked when CMake configures: every
# `#include "<root>/<folder>/..."` of the project in the folder's files must name the
# folder itself or a layer it uses, directly or through another layer; anything else stops
# the configure with the file and the line. So a dependency that points the wrong way
# fails the build before anything compiles, and adding one is an edit of the USES list
# that a reviewer sees.
#
#   tessaly_layer(<target> ID <root/folder> [USES <target>...] [LINK <library>...])
#
# ID is the include prefix of the folder (core/render). USES names layers made before;
# they are linked PUBLIC, so a layer's users get what it includes. LINK adds ordinary
# libraries (Qt, tessaly_core) whose headers are outside the checked roots, PUBLIC too.
# The sources are the folder's *.cpp (and *.h, for tools that list them); a folder with no
# .cpp becomes an INTERFACE library.
function(tessaly_layer target)
  cmake_parse_arguments(PARSE_ARGV 1 LAYER "" "ID" "USES;LINK")
  if(NOT LAYER_ID)
    message(FATAL_ERROR "tessaly_layer(${target}): ID <root/folder> is required")
  endif()
  string(REGEX REPLACE "/.*" "" root ${LAYER_ID})
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR}/../${LAYER_ID} ABSOLUTE)

  # The layers this one may include: itself and, through its USES, every layer below.
  set(allowed ${LAYER_ID})
  foreach(used ${LAYER_USES})
    get_property(used_id GLOBAL PROPERTY TESSALY_LAYER_ID_${used})
    if(NOT used_id)
      message(FATAL_ERROR "tessaly_layer(${target}): ${used} is not a layer made before it")
    endif()
    get_property(used_allowed GLOBAL PROPERTY TESSALY_LAYER_ALLOWED_${used})
    list(APPEND allowed ${used_allowed})
  endforeach()
  list(REMOVE_DUPLICATES allowed)
  set_property(GLOBAL PROPERTY TESSALY_LAYER_ID_${target} ${LAYER_ID})
  set_property(GLOBAL PROPERTY TESSALY_LAYER_ALLOWED_${target} ${allowed})

  file(GLOB sources CONFIGURE_DEPENDS ${folder}/*.cpp)
  file(GLOB headers CONFIGURE_DEPENDS ${folder}/*.h)
  foreach(file ${sources} ${headers})
    file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]+\"${root}/[a-z0-9_]+/")
    foreach(line ${includes})
      string(REGEX MATCH "\"${root}/[a-z0-9_]+" included "${line}")
      string(SUBSTRING "${included}" 1 -1 included)
      if(NOT included IN_LIST allowed)
        file(RELATIVE_PATH shown ${PROJECT_SOURCE_DIR} ${file})
        message(FATAL_ERROR "${shown}: ${line}\n"
          "  ${LAYER_ID} may include only ${allowed} (tessaly_layer ${target} USES)")
      endif()
    endforeach()
  endforeach()

  if(sources)
    add_library(${target} STATIC ${sources} ${headers})
    target_link_libraries(${target} PUBLIC ${LAYER_USES} ${LAYER_LINK})
  else()
    add_library(${target} INTERFACE ${headers})
    target_link_libraries(${target} INTERFACE ${LAYER_USES} ${LAYER_LINK})
  endif()
endfunction()
