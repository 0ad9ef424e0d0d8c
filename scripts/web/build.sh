#!/usr/bin/env bash
# Builds the game for the web into build/web/page and prints that folder.
#   scripts/web/build.sh [NATIVE_BUILD]
# NATIVE_BUILD is a configured native build folder whose level compiler and sound generator
# make the levels and sounds the page preloads (default build/release, configured if needed).
set -euo pipefail
# Progress goes to standard error; standard output carries only the page folder.
exec 3>&1 1>&2
cd "$(dirname "$0")/../.."
root="$PWD"
native="${1:-build/release}"

scripts/setup.sh
scripts/web/setup.sh
scripts/web/build-libs.sh
source scripts/web/env.sh
web_env

if [ ! -f "$native/CMakeCache.txt" ]; then
    scripts/configure.sh "$native" -DCMAKE_BUILD_TYPE=Release -DNIGHTSHIFT_TESTS=OFF -DNIGHTSHIFT_BENCH=OFF >/dev/null
fi
cmake --build "$native" -j"${NIGHTSHIFT_JOBS:-6}" --target nightshift_levels nightshift_tutorial_level sounds soundgen >/dev/null ||
    { echo "web: the native levels and sounds did not build (cmake --build $native)" >&2; exit 1; }

out=build/web
mkdir -p "$(dirname "$out")"

# The page's copy of the native build's assets: the same files, but the sound effects as Ogg
# Vorbis (a seventh of the WAV files' size, the same length to the sample), since a phone
# downloads all of it before the first frame. A file is only replaced when its bytes change, so
# an unchanged build does not package the data again.
staged="$out-assets"
fresh="$(mktemp -d)"
trap 'rm -rf "$fresh"' EXIT
cp -r "$native/assets/." "$fresh/"
"$native/tools/soundgen/soundgen" --ogg-effects "$fresh/Sounds" ||
    { echo "web: the sound effects could not be made as Ogg Vorbis" >&2; exit 1; }
mkdir -p "$staged"
(cd "$fresh" && find . -type f) | while read -r f; do
    if ! cmp -s "$fresh/$f" "$staged/$f"; then
        mkdir -p "$(dirname "$staged/$f")"
        cp "$fresh/$f" "$staged/$f"
    fi
done
(cd "$staged" && find . -type f) | while read -r f; do
    [ -e "$fresh/$f" ] || rm -f "$staged/$f"
done
if [ ! -f "$out/build.ninja" ]; then
    emcmake cmake -S . -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DNIGHTSHIFT_WEB_PREFIX="$web_prefix" -DNIGHTSHIFT_NATIVE_ASSETS="$root/$staged" \
        -DCMAKE_CROSSCOMPILING_EMULATOR="/usr/bin/node;--no-experimental-fetch" >"$out.log" 2>&1 ||
        { tail -30 "$out.log" >&2; rm -rf "$out"; echo "web: configuring the web build failed: $out.log" >&2; exit 1; }
else
    cmake "$out" -DNIGHTSHIFT_WEB_PREFIX="$web_prefix" -DNIGHTSHIFT_NATIVE_ASSETS="$root/$staged" >/dev/null
fi
cmake --build "$out" -j"${NIGHTSHIFT_JOBS:-6}" --target nightshift >"$out.log" 2>&1 ||
    { grep -E "error|Error" "$out.log" | head -20 >&2; echo "web: the web build failed: $out.log" >&2; exit 1; }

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
