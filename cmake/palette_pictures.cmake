# Writes every assets/Sprites/<name>.svg.in into the build tree's assets/Sprites/<name>.svg with
# each @colour@ replaced by its value from src/common/palette.hpp, so the pictures and the code
# take their colours from one header. Runs at configure time; a change to the header or to a
# picture source configures again.
set(_palette_header ${CMAKE_SOURCE_DIR}/src/common/palette.hpp)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_palette_header})
file(STRINGS ${_palette_header} _palette_lines
     REGEX "^inline constexpr Rgb [A-Za-z0-9]+ = 0x[0-9A-Fa-f]+;")
foreach(_line IN LISTS _palette_lines)
  string(REGEX REPLACE "^inline constexpr Rgb ([A-Za-z0-9]+) = 0x([0-9A-Fa-f]+);.*" "\\1"
         _name "${_line}")
  string(REGEX REPLACE "^inline constexpr Rgb ([A-Za-z0-9]+) = 0x([0-9A-Fa-f]+);.*" "\\2"
         _hex "${_line}")
  set(${_name} "#${_hex}")
endforeach()
file(GLOB _picture_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/Sprites/*.svg.in)
foreach(_source IN LISTS _picture_sources)
  get_filename_component(_file ${_source} NAME)
  string(REGEX REPLACE "\\.in$" "" _file "${_file}")
  configure_file(${_source} ${NIGHTSHIFT_BUILD_ASSETS}/Sprites/${_file} @ONLY)
endforeach()
