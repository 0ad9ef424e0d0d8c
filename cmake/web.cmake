# The web build (emscripten). Configured by scripts/web/build.sh with:
#   NIGHTSHIFT_WEB_PREFIX    the library cache folder that scripts/web/build-libs.sh filled
#   NIGHTSHIFT_NATIVE_ASSETS the assets folder of a native build (levels and sounds, made by
#                            the native level compiler and sound generator)
set(NIGHTSHIFT_WEB_PREFIX "" CACHE PATH "Web libraries (scripts/web/build-libs.sh)")
set(NIGHTSHIFT_NATIVE_ASSETS "" CACHE PATH "Assets folder of a native build")
if(NOT IS_DIRECTORY "${NIGHTSHIFT_WEB_PREFIX}/lib")
  message(FATAL_ERROR "NIGHTSHIFT_WEB_PREFIX must name the web library cache; build with ./web")
endif()
if(NOT IS_DIRECTORY "${NIGHTSHIFT_NATIVE_ASSETS}/Sounds")
  message(FATAL_ERROR "NIGHTSHIFT_NATIVE_ASSETS must name a native build's assets; build with ./web")
endif()

list(APPEND CMAKE_FIND_ROOT_PATH ${NIGHTSHIFT_WEB_PREFIX})
list(APPEND CMAKE_PREFIX_PATH ${NIGHTSHIFT_WEB_PREFIX})
# emscripten's own SDL2 config (its download-on-use port) would be found first otherwise.
foreach(lib SDL2 SDL2_image SDL2_mixer SDL2_ttf box2d fmt spdlog nlohmann_json CLI11)
  file(GLOB ${lib}_DIR LIST_DIRECTORIES true
       ${NIGHTSHIFT_WEB_PREFIX}/lib/cmake/${lib} ${NIGHTSHIFT_WEB_PREFIX}/share/cmake/${lib}
       ${NIGHTSHIFT_WEB_PREFIX}/share/${lib}/cmake)
endforeach()
set(OPENSSL_ROOT_DIR ${NIGHTSHIFT_WEB_PREFIX})
set(OPENSSL_USE_STATIC_LIBS ON)
# A phone downloads the whole program before the first frame: it is built for size (a frame of
# the busiest level still takes a fraction of its budget), and the link runs binaryen's size
# passes over the libraries too.
add_compile_options(-Oz)
# ./test's own runs link with -O1 (NIGHTSHIFT_WEB_LINK=quick in scripts/web/build.sh): the same
# compiled code, without binaryen's whole-program size passes, in a quarter of the time. The
# page that is served (./web) and CI's link with -Oz.
set(NIGHTSHIFT_WEB_LINK_OPTIMIZE -Oz CACHE STRING "Optimisation of the web link (-Oz; -O1 is quicker)")
add_link_options(${NIGHTSHIFT_WEB_LINK_OPTIMIZE})
# The game reads damaged files by catching the parsers' errors: exceptions stay on.
add_compile_options(-fexceptions)
# Coroutines come from std::experimental here (src/engine/platform/coroutine.hpp).
add_compile_options(-Wno-deprecated-experimental-coroutine)
add_link_options(-fexceptions)

# SDL2_image reads PNG through its own stb code here, but its installed config still asks for
# libpng: an empty stand-in answers it.
if(NOT TARGET PNG::PNG)
  add_library(PNG::PNG INTERFACE IMPORTED)
endif()

# The static builds of the SDL libraries export only their "-static" targets.
macro(nightshift_web_targets)
  foreach(lib SDL2 SDL2_image SDL2_mixer SDL2_ttf)
    if(NOT TARGET ${lib}::${lib} AND TARGET ${lib}::${lib}-static)
      add_library(${lib}::${lib} ALIAS ${lib}::${lib}-static)
    endif()
  endforeach()
endmacro()

# The game's script and wasm and its preloaded data; scripts/web/build.sh adds the page files
# of src/app/web/ beside them.
function(nightshift_web_page target)
  set(page ${CMAKE_BINARY_DIR}/page)
  set(replays ${CMAKE_SOURCE_DIR}/tests/data/replays)
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME nightshift SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${page})
  target_link_options(${target} PRIVATE
    -sENVIRONMENT=web
    -sALLOW_MEMORY_GROWTH=1
    -sFORCE_FILESYSTEM=1
    -sEXIT_RUNTIME=0
    -lidbfs.js
    "-sEXPORTED_RUNTIME_METHODS=['FS','UTF8ToString']"
    # Without these the audio device cannot open (in a file: "$" does not survive the
    # generator's escaping).
    "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/cmake/web-library-functions.txt"
    "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/src/app/web/storage.js"
    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets"
    "SHELL:--preload-file ${NIGHTSHIFT_NATIVE_ASSETS}@/assets-built"
    "SHELL:--preload-file ${replays}@/replays"
    "SHELL:--exclude-file *.md"
    "SHELL:--exclude-file *.in")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/src/app/web/storage.js)
  # Any change to the data re-links (the data file is made by the link).
  file(GLOB_RECURSE data CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/* ${replays}/*
       ${NIGHTSHIFT_NATIVE_ASSETS}/*)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${data})
endfunction()
