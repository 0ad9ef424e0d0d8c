#!/usr/bin/env bash
# Builds the game for the web into build/web/page and prints that folder.
#   scripts/web/build.sh [NATIVE_BUILD]
#   scripts/web/build.sh --compile               only compiles the game's sources (./test starts
#                                                this while its native trees build)
#   scripts/web/build.sh --built NATIVE_BUILD    takes the levels and sounds NATIVE_BUILD has
#                                                made already (./test builds them itself)
# With NIGHTSHIFT_WEB_LINK=quick (./test, but not in CI) the link leaves out binaryen's size
# passes: a larger page, made in a quarter of the time.
# NATIVE_BUILD is a configured native build folder whose level compiler and sound generator
# make the levels and sounds the page preloads (default build/release, configured if needed).
# The sources are compiled in batches; with CI=true each file alone, as it is written, so that a
# file that leans on a neighbour's includes, or on a header that GCC's library pulls in and
# libc++ does not, fails there.
set -euo pipefail
# Progress goes to standard error; standard output carries only the page folder.
exec 3>&1 1>&2
cd "$(dirname "$0")/../.."
root="$PWD"
mode=all
case "${1:-}" in
--compile) mode=compile; shift ;;
--built) mode=built; shift ;;
esac
native="${1:-build/release}"
jobs="${NIGHTSHIFT_JOBS:-6}"

scripts/setup.sh
scripts/web/setup.sh
source scripts/web/env.sh
web_env
scripts/web/build-libs.sh

if [ "$mode" = all ]; then
    if [ ! -f "$native/CMakeCache.txt" ]; then
        scripts/configure.sh "$native" -DCMAKE_BUILD_TYPE=Release -DNIGHTSHIFT_TESTS=OFF -DNIGHTSHIFT_BENCH=OFF >/dev/null
    fi
    cmake --build "$native" -j"$jobs" --target nightshift_levels nightshift_tutorial_level sounds web_sounds >/dev/null ||
        { echo "web: the native levels and sounds did not build (cmake --build $native)" >&2; exit 1; }
fi

out=build/web
staged="$out-assets"
mkdir -p "$(dirname "$out")"

# The web tree is configured once, and set again only where its settings differ.
unity=ON link=-Oz
[ "${NIGHTSHIFT_WEB_LINK:-}" = quick ] && link=-O1
[ "${CI:-}" = true ] && unity=OFF link=-Oz
settings=("NIGHTSHIFT_WEB_PREFIX:PATH=$web_prefix" "NIGHTSHIFT_NATIVE_ASSETS:PATH=$root/$staged"
          "NIGHTSHIFT_UNITY:BOOL=$unity" "NIGHTSHIFT_WEB_LINK_OPTIMIZE:STRING=$link")
# (Until the first staging the assets folder only has to be there.)
mkdir -p "$staged/Sounds"
if [ ! -f "$out/build.ninja" ]; then
    emcmake cmake -S . -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Release "${settings[@]/#/-D}" \
        -DCMAKE_CROSSCOMPILING_EMULATOR="/usr/bin/node;--no-experimental-fetch" >"$out.log" 2>&1 ||
        { tail -30 "$out.log" >&2; rm -rf "$out"; echo "web: configuring the web build failed: $out.log" >&2; exit 1; }
else
    for setting in "${settings[@]}"; do
        if ! grep -qxF "$setting" "$out/CMakeCache.txt"; then
            cmake "$out" "${settings[@]/#/-D}" >/dev/null
            break
        fi
    done
fi
failed() { grep -E "error|Error" "$out.log" | head -20 >&2; echo "web: the web build failed: $out.log" >&2; exit 1; }

if [ "$mode" = compile ]; then
    # What the program's link takes from the web tree: its objects and the game's libraries.
    inputs=()
    while read -r input; do
        case "$input" in *.o | src/*.a) inputs+=("$input") ;; esac
    done < <(ninja -C "$out" -t query page/nightshift.js | sed -n '/^  input:/,/^  outputs:/p' | sed 's/^[ |]*//')
    ninja -C "$out" -j"$jobs" "${inputs[@]}" >"$out.log" 2>&1 || failed
    exit 0
fi

# The page's copy of the native build's assets: the same files, but the sound effects as Ogg
# Vorbis (a seventh of the WAV files' size, the same length to the sample; the native build's
# web_sounds target), since a phone downloads all of it before the first frame. A file is only
# replaced when its bytes change, so an unchanged build does not package the data again.
[ -f "$native/web-sounds/gamePlayMusic.ogg" ] ||
    { echo "web: $native/web-sounds is missing (cmake --build $native --target web_sounds)" >&2; exit 1; }
fresh="$(mktemp -d)"
trap 'rm -rf "$fresh"' EXIT
cp -r "$native/assets/." "$fresh/"
for f in "$native/web-sounds"/*.ogg; do
    rm -f "$fresh/Sounds/$(basename "$f" .ogg).wav"
    cp "$f" "$fresh/Sounds/"
done
(cd "$fresh" && find . -type f) | while read -r f; do
    if ! cmp -s "$fresh/$f" "$staged/$f"; then
        mkdir -p "$(dirname "$staged/$f")"
        cp "$fresh/$f" "$staged/$f"
    fi
done
(cd "$staged" && find . -type f) | while read -r f; do
    [ -e "$fresh/$f" ] || rm -f "$staged/$f"
done
cmake --build "$out" -j"$jobs" --target nightshift >"$out.log" 2>&1 || failed

page="$out/page"
shell=src/app/web
for f in "$shell"/*; do
    case "$f" in "$shell/storage.js" | "$shell/sw.js") ;; *) cp "$f" "$page/" ;; esac
done
python3 scripts/web/icons.py "$page"
# The offline worker's cache is named after what it caches, so each new build replaces it.
version="$(cat "$page"/nightshift.{js,wasm,data} "$page"/*.html "$page"/page.js | sha256sum | cut -c1-12)"
sed "s/@VERSION@/$version/" "$shell/sw.js" >"$page/sw.js"
# Compressed copies for servers that send them (scripts/web/serve.py does).
for f in nightshift.js nightshift.wasm nightshift.data; do
    gzip -9 -n -k -f "$page/$f"
done
echo "$root/$page" >&3
