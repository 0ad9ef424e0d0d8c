#!/usr/bin/env bash
# Plays every winning replay headless and writes its event trace to OUT_DIR/<replay>.trace; with
# a second folder of traces, compares them byte for byte and fails on the first difference.
#   bench/replay_traces.sh BUILD_DIR OUT_DIR [EXPECTED_DIR]
set -euo pipefail
build="$1"
out="$2"
expected="${3:-}"
here="$(cd "$(dirname "$0")/.." && pwd)"
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
mkdir -p "$out"
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT
status=0
for replay in "$here"/tests/data/replays/*.json; do
    name="$(basename "$replay" .json)"
    rm -rf "${data:?}/$name"
    "$build/src/nightshift" --headless --replay "$replay" --data-dir "$data/$name" \
        >"$out/$name.trace" 2>/dev/null
    if [[ -n "$expected" ]]; then
        if cmp -s "$out/$name.trace" "$expected/$name.trace"; then
            echo "$name: same ($(wc -l <"$out/$name.trace") events)"
        else
            echo "$name: DIFFERENT"
            diff "$expected/$name.trace" "$out/$name.trace" | head -5
            status=1
        fi
    else
        echo "$name: $(wc -l <"$out/$name.trace") events"
    fi
done
exit $status
