#!/usr/bin/env bash
# Times ./test as a newcomer and a developer meet it: a fresh clone's first run, then a run after
# a one-line change to one source file.
#   bench/test_time.sh [COMMIT] [FILE]
# COMMIT (default HEAD) is cloned into a temporary folder; FILE (default src/game/hero/hero.cpp)
# is the file changed for the second run. ccache is off, so the first run compiles everything.
# Each run prints ./test's own lines (each step's time and CPU time), its wall-clock time, its
# whole CPU time and the load average before and after; NIGHTSHIFT_JOBS is passed on. The web
# library cache (~/.cache/nightshift-web) is used as it is.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
commit="${1:-HEAD}"
file="${2:-src/game/hero/hero.cpp}"
dir="$(mktemp -d "${TMPDIR:-/tmp}/nightshift-test-time.XXXXXX")"
trap 'rm -rf "$dir"' EXIT
git clone -q "$here" "$dir/checkout"
git -C "$dir/checkout" checkout -q "$commit"
cd "$dir/checkout"
[ -f "$file" ] || { echo "bench: no $file in $commit" >&2; exit 2; }
export CCACHE_DISABLE=1
# The tests draw offscreen; with an X display named, libdbus starts a session bus through it and
# the sanitized window tests report its allocations as leaks.
unset DISPLAY

run() {
  echo "== $1 (load average $(cut -d' ' -f1-3 /proc/loadavg), NIGHTSHIFT_JOBS=${NIGHTSHIFT_JOBS:-$(nproc)})"
  local started status=0
  started="$(date +%s.%N)"
  /usr/bin/time -f "%U %S" -o "$dir/cpu" ./test || status=$?
  # (time's last line holds the times; a line before it may say how the command exited)
  tail -n 1 "$dir/cpu" | awk -v s="$started" -v e="$(date +%s.%N)" \
    '{ printf "total: %.0f s, CPU %.0f s\n", e - s, $1 + $2 }'
  echo "   (load average after: $(cut -d' ' -f1-3 /proc/loadavg); ./test exit $status)"
}

run "fresh clone of $(git rev-parse --short HEAD)"
echo "// one-line change for the rerun" >>"$file"
run "after a one-line change to $file"
