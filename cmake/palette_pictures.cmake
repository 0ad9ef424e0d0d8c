# Writes every assets/Sprites/<path>.svg.in (subfolders too) into the build tree's
# assets/Sprites/<path>.svg with
# each @colour@ replaced by its value from src/common/palette.hpp, so the pictures and the code
# take their colours from one header. Runs at configure time; a change to the header or to a
# picture source configures again.
function(nightshift_palette_pictures)
set(_palette_header ${CMAKE_SOURCE_DIR}/src/common/palette.hpp)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_palette_header})
set(_palette_entry "^constexpr engine::Color ([A-Za-z0-9]+) = Hex\\(0x([0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f])")
file(STRINGS ${_palette_header} _palette_lines REGEX "${_palette_entry}")
foreach(_line IN LISTS _palette_lines)
  string(REGEX REPLACE "${_palette_entry}.*" "\\1" _name "${_line}")
  string(REGEX REPLACE "${_palette_entry}.*" "\\2" _hex "${_line}")
  set(${_name} "#${_hex}")
endforeach()
file(GLOB_RECURSE _picture_sources CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}/assets/Sprites
     ${CMAKE_SOURCE_DIR}/assets/Sprites/*.svg.in)
foreach(_source IN LISTS _picture_sources)
  string(REGEX REPLACE "\\.in$" "" _file "${_source}")
  configure_file(${CMAKE_SOURCE_DIR}/assets/Sprites/${_source} ${NIGHTSHIFT_BUILD_ASSETS}/Sprites/${_file} @ONLY)
endforeach()
endfunction()
# A function, so the colour names stay out of the project's variables.
nightshift_palette_pictures()
