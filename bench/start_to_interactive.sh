#!/usr/bin/env bash
# How long a player waits from starting the game to a home screen that takes a tap: starts GAME
# (the nightshift program) RUNS times on the X display in DISPLAY, each time with a fresh data
# folder past the tutorial, and times it from outside (from the start of the process to the
# moment it prints its start-up line, so loading the program and its libraries counts too). The
# game's own line splits its part up, in the order they pass: the home scene built, the window
# (SDL and the GL driver; the home's first frame is laid out and drawn on a thread meanwhile),
# the first frame's draw list, the first frame drawn and shown. The last column is when the
# sounds, read after the first frame, were all in. Medians at the end.
#   DISPLAY=:16 bench/start_to_interactive.sh GAME [RUNS]
set -euo pipefail
game="$1"
runs="${2:-10}"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

now_ms() { awk -v t="$EPOCHREALTIME" 'BEGIN { printf "%.1f", t * 1000 }'; }
median() { sort -n | awk '{ v[NR] = $1 } END { if (NR == 0) print "-"; else if (NR % 2) print v[(NR + 1) / 2]; else printf "%.1f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
# The value before " ms" after NAME in a start-up line.
part() { { grep -o "[(,] \?$1 [0-9.]* ms" || true; } | head -1 | sed "s/.* \([0-9.]*\) ms/\1/"; }

format='%4s %9s %9s %8s %8s %10s %8s %8s\n'
# shellcheck disable=SC2059
printf "$format" run outside game window scene "draw list" GL sounds
: >"$work/rows"
for run in $(seq 1 "$runs"); do
    data="$work/data$run"
    mkdir -p "$data"
    echo '{"Tutorials":1}' >"$data/prefs.json"
    started="$(now_ms)"
    line=""
    # 90 frames: long enough for the sounds to come in after the first frame.
    while IFS= read -r out; do
        if [[ "$out" == start-up:* && -z "$line" ]]; then
            line="$out"
            seen="$(now_ms)"
        fi
    done < <("$game" --data-dir "$data" --frames 90 --stats 2>/dev/null)
    outside="-"
    if [[ -n "$line" ]]; then
        outside="$(awk -v a="$started" -v b="$seen" 'BEGIN { printf "%.1f", b - a }')"
    else
        # A build from before the start-up line: only its log says when home was interactive.
        line="$(grep -m1 'home screen interactive' "$data/nightshift.log" 2>/dev/null || true)"
    fi
    if [[ -z "$line" ]]; then
        echo "run $run: the game reported no interactive home screen (is DISPLAY set?)" >&2
        exit 1
    fi
    game_ms="$(sed -n 's/.*interactive \([0-9.]*\) ms after start.*/\1/p' <<<"$line")"
    sounds="$(sed -n 's/.*all in \([0-9.]*\) ms after start.*/\1/p' "$data/nightshift.log" | head -1)"
    window="$(part window <<<"$line")"
    scene="$(part scene <<<"$line")"
    list="$(part 'draw list' <<<"$line")"
    first="$(part 'first frame' <<<"$line")"
    row="$outside ${game_ms:--} ${window:--} ${scene:--} ${list:--} ${first:--} ${sounds:--}"
    echo "$row" >>"$work/rows"
    # shellcheck disable=SC2086,SC2059
    printf "$format" "$run" $row
done
medians=()
for column in 1 2 3 4 5 6 7; do
    medians+=("$(awk -v c=$column '{ print $c }' "$work/rows" | { grep -v '^-$' || true; } | median)")
done
# shellcheck disable=SC2059
printf "$format" median "${medians[@]}"
echo "(ms; outside: process start to the start-up line; game: the game's own count from its"
echo " static start; GL: the first frame after its draw list; sounds: all sounds read, ms after"
echo " start)"
