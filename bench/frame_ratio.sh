#!/usr/bin/env bash
# The busiest level's headless frame against the plain loop doing the same arithmetic, and the
# physics frame with 1,000 trigger colliders, measured in one run: each program given is run in
# turn, REPEAT times over, and the medians of its repetitions are printed with the ratio and the
# machine's load. With more than one program (say an older build kept aside), they take turns,
# so a load that comes and goes falls on all of them alike.
#   bench/frame_ratio.sh BUILD_DIR [REPEAT] [OTHER_BENCH_PROGRAM...]
set -euo pipefail
build="$1"
repeat="${2:-5}"
shift $(($# < 2 ? $# : 2))
programs=("$build/bench/nightshift_bench" "$@")
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
filter='^BM_(PlainLoopFrame|BusiestLevelFrame|PhysicsFrame/1000)$'
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
for ((round = 0; round < repeat; ++round)); do
    for i in "${!programs[@]}"; do
        "${programs[$i]}" --benchmark_filter="$filter" --benchmark_format=json \
            >"$out/$i.$round.json" 2>/dev/null
    done
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
python3 - "$out" "$repeat" "${programs[@]}" <<'EOF'
import json, statistics, sys
out, repeat, programs = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
for i, program in enumerate(programs):
    times = {}
    for r in range(repeat):
        with open(f"{out}/{i}.{r}.json") as f:
            for b in json.load(f)["benchmarks"]:
                scale = {"ns": 1.0, "us": 1e3, "ms": 1e6}[b["time_unit"]]
                times.setdefault(b["name"], []).append(b["real_time"] * scale)
    med = {name: statistics.median(v) for name, v in times.items()}
    plain = med.get("BM_PlainLoopFrame")
    busy = med.get("BM_BusiestLevelFrame")
    phys = med.get("BM_PhysicsFrame/1000")
    print(program)
    if plain and busy:
        print(f"  plain loop {plain:.0f} ns, busiest level frame {busy:.0f} ns: "
              f"{busy / plain:.1f} times the plain loop (goal: 5)")
    if phys:
        print(f"  1,000 trigger colliders: {phys / 1e3:.1f} us a frame (goal: under 50)")
    print(f"  medians of {repeat} runs")
EOF
