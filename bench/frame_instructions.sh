#!/usr/bin/env bash
# Instructions and first-level cache misses of one frame of the busiest level, counted by
# callgrind over a fixed run of frames (so the same build gives the same figures, however busy
# the machine is), with the functions that cost most. Several builds given are counted in turn.
#   bench/frame_instructions.sh [--top N] BUILD_DIR... (env: SETTLE=600 FRAMES=2000)
set -euo pipefail
top=25
if [[ "${1:-}" == "--top" ]]; then
    top="$2"
    shift 2
fi
settle="${SETTLE:-600}"
frames="${FRAMES:-2000}"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
for build in "$@"; do
    file="$out/callgrind.out"
    valgrind --tool=callgrind --cache-sim=yes --collect-atstart=no \
        --toggle-collect='*MeasuredFrames*' --callgrind-out-file="$file" \
        "$build/bench/nightshift_busiest_frames" "$settle" "$frames" >/dev/null 2>"$out/log"
    python3 - "$file" "$frames" "$top" "$build" <<'PY'
import re, subprocess, sys
file, frames, top, build = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
text = subprocess.run(["callgrind_annotate", "--auto=no", "--threshold=100",
                       "--show=Ir,D1mr,D1mw,I1mr", file],
                      capture_output=True, text=True, check=True).stdout
rows = []
for line in text.splitlines():
    m = re.match(r"\s*([\d,]+) (?:\([ \d.]+%\))?\s+([\d,.]+)\s+(?:\([ \d.]+%\))?\s*"
                 r"([\d,.]+)\s+(?:\([ \d.]+%\))?\s*([\d,.]+)\s+(?:\([ \d.]+%\))?\s*(.*)", line)
    if not m:
        continue
    nums = [int(x.replace(",", "")) if x != "." else 0 for x in m.group(1, 2, 3, 4)]
    rows.append((nums, re.sub(r" \[/.*\]$", "", m.group(5))))
total = next(r for r in rows if r[1].startswith("PROGRAM TOTALS"))[0]
# A function's code inlined from several files is listed once per file: added up here.
byName = {}
for nums, name in rows:
    if name.startswith("PROGRAM TOTALS"):
        continue
    name = name[4:] if name.startswith("???:") else re.sub(r"^[^:]*:", "", name)
    byName[name] = [a + b for a, b in zip(byName.get(name, [0, 0, 0, 0]), nums)]
rows = sorted(((n, k) for k, n in byName.items()), key=lambda r: -r[0][0])
print(f"{build}: {frames} frames")
print(f"  a frame: {total[0] / frames:.0f} instructions, {total[1] / frames:.0f} data read misses, "
      f"{total[2] / frames:.0f} data write misses, {total[3] / frames:.0f} instruction misses "
      f"(first-level cache)")
print(f"  {'instr':>7} {'D1rd':>6} {'D1wr':>6} {'I1':>6}  function (self cost, a frame)")
for nums, name in rows[:top]:
    print(f"  {nums[0] / frames:7.0f} {nums[1] / frames:6.1f} {nums[2] / frames:6.1f} "
          f"{nums[3] / frames:6.1f}  {name[:110]}")
PY
done
