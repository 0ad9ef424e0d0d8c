#!/usr/bin/env bash
# The longest gap between frames at a level start, over several levels and runs: runs
# nightshift_window_probe start LEVEL for each level RUNS times and prints, for each probe
# given, the median (and the worst) of the longest gap at the start from the home screen, at
# the start of the next level from that one, and in two seconds of steady play. Two probes (an
# older build and this one) are run in turn, level by level, so both meet the same machine.
# The goal: no gap at a start longer than two 60 Hz frames (33 ms).
#   DISPLAY=:16 bench/level_start.sh [-r RUNS] [-l "1 8 18"] PROBE [PROBE...]
set -euo pipefail
runs=5
levels="1 8 18 30 40"
while getopts "r:l:" opt; do
  case "$opt" in
    r) runs="$OPTARG" ;;
    l) levels="$OPTARG" ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ $# -ge 1 ] || { echo "usage: $0 [-r RUNS] [-l LEVELS] PROBE [PROBE...]" >&2; exit 2; }
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
for level in $levels; do
  for run in $(seq "$runs"); do
    i=0
    for probe in "$@"; do
      i=$((i + 1))
      "$probe" start "$level" >>"$out/$i" 2>/dev/null || echo "probe $i: level $level failed" >&2
    done
  done
done
echo "load after:  $(cut -d' ' -f1-3 /proc/loadavg)"
i=0
for probe in "$@"; do
  i=$((i + 1))
  echo "$probe ($runs runs a level; milliseconds, median / worst):"
  awk '
    function median(list, n,   a, k, j, t) {
      split(list, a, " "); n = 0
      for (k in a) if (a[k] != "") v[++n] = a[k] + 0
      for (k = 1; k <= n; k++) for (j = k + 1; j <= n; j++) if (v[j] < v[k]) { t = v[k]; v[k] = v[j]; v[j] = t }
      return n ? v[int((n + 1) / 2)] : 0
    }
    function worst(list,   a, k, m) { split(list, a, " "); m = 0; for (k in a) if (a[k] + 0 > m) m = a[k] + 0; return m }
    /^level [0-9]+: play/ {
      match($0, /at the start [0-9.]+/); s = substr($0, RSTART + 13, RLENGTH - 13)
      match($0, /play [0-9.]+ ms/); p = substr($0, RSTART + 5, RLENGTH - 8)
      l = $2; sub(":", "", l); home[l] = home[l] " " s; steady[l] = steady[l] " " p
      allHome = allHome " " s; allSteady = allSteady " " p; if (!(l in seen)) { seen[l] = 1; order[++n] = l }
    }
    /^level [0-9]+ after level/ {
      match($0, /at the start [0-9.]+/); s = substr($0, RSTART + 13, RLENGTH - 13)
      l = $5; sub(":", "", l); next_[l] = next_[l] " " s; allNext = allNext " " s
    }
    END {
      printf "  level   from home     next level    steady play\n"
      for (k = 1; k <= n; k++) {
        l = order[k]
        printf "  %5s   %5.1f / %5.1f   %5.1f / %5.1f   %5.1f / %5.1f\n", l, median(home[l]), worst(home[l]),
               median(next_[l]), worst(next_[l]), median(steady[l]), worst(steady[l])
      }
      printf "  all     %5.1f / %5.1f   %5.1f / %5.1f   %5.1f / %5.1f\n", median(allHome), worst(allHome),
             median(allNext), worst(allNext), median(allSteady), worst(allSteady)
    }' "$out/$i"
done
