#!/usr/bin/env bash
# Configures a native build folder: scripts/configure.sh FOLDER [cmake options...]
# Ninja runs the build (it keeps every core busy across the programs, where make waits for each
# library in turn). A folder that an older checkout configured with make is made anew, since
# cmake cannot switch the generator of a folder. A folder configured already with the same
# options is left as it is (./play and ./test ask every time; Ninja runs cmake again itself when
# a CMakeLists.txt changes).
set -euo pipefail
cd "$(dirname "$0")/.."
folder="$1"
shift
cache="$folder/CMakeCache.txt"
if [ -f "$cache" ] && ! grep -qx 'CMAKE_GENERATOR:INTERNAL=Ninja' "$cache"; then
  rm -rf "$folder"
fi
asked="$folder/configured-with"
if [ -f "$folder/build.ninja" ] && [ -f "$asked" ] && [ "$(cat "$asked")" = "$*" ]; then
  exit 0
fi
rm -f "$asked"
cmake -S . -B "$folder" -G Ninja "$@"
printf '%s\n' "$*" >"$asked"
