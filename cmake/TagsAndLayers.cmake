# ricochet_tags_and_layers(<target> <json>): writes generated/TagsAndLayers.h in the build
# tree from the tag and layer list that the content generator also reads, and puts it on the
# target's include path ("generated/TagsAndLayers.h"). Editing the list reruns CMake.
function(ricochet_tags_and_layers target json)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${json})
  file(READ ${json} text)
  set(tags "")
  set(all_tags "")
  _ricochet_json_indices("${text}" tags indices)
  list(LENGTH indices tag_count)
  foreach(i IN LISTS indices)
    string(JSON name GET "${text}" tags ${i})
    _ricochet_check_identifier("${json}" "${name}")
    string(APPEND tags "inline constexpr std::string_view ${name} = \"${name}\";\n")
    string(APPEND all_tags "    ${name},\n")
  endforeach()
  set(layers "")
  set(named "")
  _ricochet_json_indices("${text}" layers indices)
  list(LENGTH indices layer_count)
  foreach(i IN LISTS indices)
    string(JSON name MEMBER "${text}" layers ${i})
    string(JSON number GET "${text}" layers ${name})
    _ricochet_check_identifier("${json}" "${name}")
    if(NOT number MATCHES "^[0-9]+$" OR number GREATER 31)
      message(FATAL_ERROR "${json}: layer '${name}' has number ${number}, not one of 0..31")
    endif()
    string(APPEND layers "inline constexpr int ${name} = ${number};\n")
    string(APPEND named "    {${name}, \"${name}\"},\n")
  endforeach()
  # Pairs of layers whose colliders never meet (optional).
  set(ignored "")
  set(ignored_count 0)
  string(JSON type ERROR_VARIABLE none TYPE "${text}" ignoreLayerCollisions)
  if(type STREQUAL "ARRAY")
    string(JSON ignored_count LENGTH "${text}" ignoreLayerCollisions)
  endif()
  if(ignored_count GREATER 0)
    math(EXPR last "${ignored_count} - 1")
    foreach(i RANGE ${last})
      string(JSON first ERROR_VARIABLE bad GET "${text}" ignoreLayerCollisions ${i} 0)
      string(JSON second ERROR_VARIABLE bad2 GET "${text}" ignoreLayerCollisions ${i} 1)
      foreach(name IN ITEMS "${first}" "${second}")
        string(JSON number ERROR_VARIABLE unknown GET "${text}" layers "${name}")
        if(unknown OR bad OR bad2)
          message(FATAL_ERROR "${json}: ignoreLayerCollisions entry ${i} is not a pair of layer names from 'layers'")
        endif()
      endforeach()
      string(APPEND ignored "    std::pair{${first}, ${second}},\n")
    endforeach()
  endif()
  file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/generated/TagsAndLayers.h @ONLY CONTENT [[
#pragma once

// Written by CMake from content/TagsAndLayers.json, which the content generator reads too;
// edit that file, not this one.

#include <array>
#include <string_view>
#include <utility>

namespace Game::Tags {

@tags@
// Every tag that content may use.
inline constexpr std::array<std::string_view, @tag_count@> All = {{
@all_tags@}};

}  // namespace Game::Tags

namespace Game::Layers {

@layers@
// The game's own layers by number, as LayerMask names them.
inline constexpr std::array<std::pair<int, std::string_view>, @layer_count@> Named = {{
@named@}};

// The pairs of layers whose colliders never meet (Physics::IgnoreLayerCollision).
inline constexpr std::array<std::pair<int, int>, @ignored_count@> IgnoredCollisions = {{
@ignored@}};

}  // namespace Game::Layers
]])
  target_include_directories(${target} PUBLIC ${PROJECT_BINARY_DIR})
endfunction()

# The indices of the members of a JSON list or object, none for an empty one.
function(_ricochet_json_indices text key out)
  string(JSON count LENGTH "${text}" ${key})
  set(indices "")
  if(count GREATER 0)
    math(EXPR last "${count} - 1")
    foreach(i RANGE ${last})
      list(APPEND indices ${i})
    endforeach()
  endif()
  set(${out} ${indices} PARENT_SCOPE)
endfunction()

function(_ricochet_check_identifier json name)
  if(NOT name MATCHES "^[A-Za-z_][A-Za-z0-9_]*$")
    message(FATAL_ERROR "${json}: '${name}' is not a name code can use (letters, digits, _)")
  endif()
endfunction()
