#!/usr/bin/env bash
# CPU the game's window uses while a level plays: starts GAME (the nightshift program) on the X
# display in DISPLAY, lets it settle, then reads its CPU time over SECONDS and prints the cores
# it kept busy on average. SDL_RENDER_VSYNC=0 takes vsync away, as on displays that lack it.
#   DISPLAY=:16 bench/window_cpu.sh GAME [SECONDS] [LEVEL]
set -euo pipefail
game="$1"
seconds="${2:-10}"
level="${3:-8}"
data="$(mktemp -d)"
export SDL_AUDIODRIVER=dummy
"$game" --level "$level" --data-dir "$data" >/dev/null 2>&1 &
pid=$!
trap 'kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; rm -rf "$data"' EXIT
sleep 3
ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
start="$(ticks)"
sleep "$seconds"
end="$(ticks)"
hz="$(getconf CLK_TCK)"
awk -v t=$((end - start)) -v hz="$hz" -v s="$seconds" \
    'BEGIN { printf "cores busy: %.2f (%.1f s of CPU in %d s)\n", t / hz / s, t / hz, s }'
