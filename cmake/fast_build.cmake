# Quicker native builds. Most of a file's compile time goes to the library headers it includes
# (nlohmann/json, spdlog and fmt, GoogleTest) and to the code their templates generate, again in
# every file. So:
#   - sources are compiled in batches (a unity build): each batch reads the headers and
#     generates a template's code once;
#   - those headers are precompiled once a target (target_precompile_headers).
# The web build (emscripten's libc++) batches too, except in CI (scripts/web/build.sh), and the
# fuzz build compiles each file alone as it is written, so a file that leans on a neighbour's
# includes still fails there.
#
# NIGHTSHIFT_UNITY=OFF compiles every file alone (to check a file's own includes, or to bisect a
# compile error inside a batch).
if(NIGHTSHIFT_FUZZ)
  set(NIGHTSHIFT_UNITY_DEFAULT OFF)
else()
  set(NIGHTSHIFT_UNITY_DEFAULT ON)
endif()
option(NIGHTSHIFT_UNITY "Compile in batches with precompiled library headers" ${NIGHTSHIFT_UNITY_DEFAULT})

# Files a batch takes. Larger batches make a fresh build quicker and a one-file rebuild slower.
set(NIGHTSHIFT_UNITY_BATCH 6 CACHE STRING "Sources in one unity batch")

# Files compiled alone: each has a helper of the same name as one in another file of its
# program (an anonymous namespace's S(), State, kCoin ...), which would meet in a batch. A build
# error such as "redefinition of '{anonymous}::State'" inside a Unity/unity_N_cxx.cxx means a
# new such pair: give the helper a name of its own, or name the file here.
set(NIGHTSHIFT_UNITY_ALONE
  bench/popup_bench.cpp
  src/engine/audio/wav_file.cpp
  src/engine/input/input.cpp
  src/engine/physics/collider.cpp
  src/engine/physics/physics.cpp
  src/engine/platform/app_state.cpp
  src/engine/prefs/player_prefs.cpp
  src/engine/render/sprite_renderer.cpp
  src/engine/tween/tween.cpp
  src/engine/ui/atlas.cpp
  src/engine/ui/canvas.cpp
  src/engine/ui/image.cpp
  src/engine/ui/layout.cpp
  src/engine/ui/rect_transform.cpp
  src/engine/ui/sdl_font.cpp
  src/engine/ui/sdl_ui_sprites.cpp
  src/engine/ui/ui_system.cpp
  src/game/guards/canh_quat.cpp
  src/services/desktop/desktop_review_service.cpp
  tests/engine/physics/collider_test.cpp
  tests/engine/ui/pointer_events_test.cpp
  tests/game/play/death_replay_test.cpp
  tests/game/play/level_end_test.cpp
  tests/game/replay/shipped_replays_test.cpp
  tests/game/tutorial/tutorial_replay_test.cpp
  tests/game/world/store_house_markers_test.cpp
  tests/game/world/store_house_move_test.cpp
  tests/ui/screens/screens_test.cpp
)

# The headers every part of the game leans on.
set(NIGHTSHIFT_PCH_COMMON <algorithm> <filesystem> <functional> <map> <memory> <optional>
    <string> <string_view> <vector> <nlohmann/json.hpp> <spdlog/spdlog.h>)

# nightshift_fast_build(TARGET [extra headers...]): batches TARGET's sources and precompiles
# the common headers and the given ones for it.
function(nightshift_fast_build target)
  if(NOT NIGHTSHIFT_UNITY OR NOT TARGET ${target})
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON
                        UNITY_BUILD_BATCH_SIZE ${NIGHTSHIFT_UNITY_BATCH})
  # A batch includes its sources, so g++ takes them for headers and warns of every test fixture
  # in an anonymous namespace that a TEST_F derives from; in a file of its own that is right.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
  target_precompile_headers(${target} PRIVATE ${NIGHTSHIFT_PCH_COMMON} ${ARGN})
  get_target_property(sources ${target} SOURCES)
  foreach(file ${NIGHTSHIFT_UNITY_ALONE})
    if("${CMAKE_SOURCE_DIR}/${file}" IN_LIST sources)
      set_source_files_properties(${CMAKE_SOURCE_DIR}/${file} TARGET_DIRECTORY ${target}
                                  PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()
