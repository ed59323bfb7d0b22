#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer (AddressSanitizer and
# UBSan on) in build-fuzz/ and runs each for SECONDS seconds (default 5),
# starting from its seed corpus under tests/fuzz/corpus. A crash stops the
# run: keep the input it names under tests/fuzz/crashes/<target>/, where a
# regular test replays it for good. Prints the inputs each target ran.
#   bash scripts/fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-5}
jobs=$(nproc 2>/dev/null || echo 2)

cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++-14 -DJLZ_FUZZ=ON -DJLZ_BUILD_BENCH=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  "-DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined" >/dev/null
cmake --build build-fuzz -j"$jobs" --target fuzz_all >/dev/null

total=0
# The bridge's answer targets take frames of up to 1 MB, held to their memory limit.
declare -A longest=([answer_frame]=1048576 [walk_answer]=1048576)
for target in picture skin_file text wire probe_line backoffice_form answer_frame walk_answer; do
  # The fuzzer adds what it finds to a scratch copy, never to the repository.
  work=build-fuzz/corpus/$target
  mkdir -p "$work"
  log=build-fuzz/fuzz_$target.log
  if ! build-fuzz/bin/fuzz_$target -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
    ${longest[$target]:+-max_len=${longest[$target]}} \
    -artifact_prefix=build-fuzz/crash-$target- "$work" "tests/fuzz/corpus/$target" >"$log" 2>&1; then
    tail -n 30 "$log"
    echo "fuzz: $target crashed; the input is build-fuzz/crash-$target-*" >&2
    exit 1
  fi
  runs=$(grep -Eo 'Done [0-9]+ runs' "$log" | grep -Eo '[0-9]+' || echo 0)
  total=$((total + runs))
  echo "fuzz: $target: $runs inputs, no crash"
done
echo "fuzz: $total inputs in all, no crash"
