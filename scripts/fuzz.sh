#!/usr/bin/env bash
# Fuzzes the readers of stored and outside data with clang's libFuzzer, longer than the tests do.
#   scripts/fuzz.sh                 every target, 60 s each
#   scripts/fuzz.sh 600 replay      one target, 10 minutes
# New inputs that reach new code go to build/fuzz/corpus/<target>/ (the checked-in corpus in
# fuzz/corpus/ is read, never written); a crash leaves its input in build/fuzz/crashes/. Copy a
# crash into fuzz/reproducers/<target>/ with the mend, so the tests run it from then on.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh --fuzz
seconds="${1:-60}"
shift || true
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(level_file level_source prefs player_record replay)
jobs="${NIGHTSHIFT_JOBS:-$(nproc)}"

CC=clang-14 CXX=clang++-14 cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DNIGHTSHIFT_FUZZ=ON -DNIGHTSHIFT_TESTS=OFF -DNIGHTSHIFT_BENCH=OFF >/dev/null
cmake --build build/fuzz -j"$jobs" --target "${targets[@]/#/fuzz_}" >/dev/null

mkdir -p build/fuzz/crashes
status=0
for t in "${targets[@]}"; do
  mkdir -p "build/fuzz/corpus/$t"
  echo "fuzz: $t for ${seconds}s"
  if ! UBSAN_OPTIONS=print_stacktrace=1 "build/fuzz/fuzz/fuzz_$t" -max_total_time="$seconds" \
      -artifact_prefix="build/fuzz/crashes/$t-" -print_final_stats=1 \
      "build/fuzz/corpus/$t" "fuzz/corpus/$t" "fuzz/reproducers/$t" 2> "build/fuzz/$t.log"; then
    echo "fuzz: $t found a fault; see build/fuzz/$t.log and build/fuzz/crashes/" >&2
    status=1
  fi
done
exit $status
