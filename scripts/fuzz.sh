#!/usr/bin/env bash
# Runs each fuzz target of the loaders with libFuzzer for the given number of
# seconds, one after another, under AddressSanitizer and UBSan, and prints the
# figures of each run (runs, new corpus entries, crashes).
#
#   scripts/fuzz.sh SECONDS [TARGET...]     targets: yearly tables settings template yearend
#
# Needs clang (Debian's clang package). Builds in build-fuzz/; new corpus
# entries go to build-fuzz/corpus/TARGET, crashes to build-fuzz/artifacts/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:?usage: scripts/fuzz.sh SECONDS [TARGET...]}
shift
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(yearly tables settings template yearend)

build=$root/build-fuzz
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DPAYDESK_SANITIZE=ON -DPAYDESK_FUZZ=ON -DPAYDESK_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --parallel 2 --target $(printf 'paydesk-fuzz-%s ' "${targets[@]}") >/dev/null

mkdir -p "$build/artifacts"
for t in "${targets[@]}"; do
  work=$build/corpus/$t
  mkdir -p "$work"
  log=$build/fuzz-$t.log
  start=$(date +%s)
  set +e
  "$build/bin/paydesk-fuzz-$t" -max_total_time="$seconds" -print_final_stats=1 -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$build/artifacts/$t-" "$work" "$root/fuzz/corpus/$t" >"$log" 2>&1
  status=$?
  set -e
  elapsed=$(($(date +%s) - start))
  runs=$(grep -oE 'stat::number_of_executed_units: *[0-9]+' "$log" | grep -oE '[0-9]+$' || echo "?")
  crashes=$(ls "$build/artifacts" | grep -c "^$t-" || true)
  echo "$t: ${elapsed}s of ${seconds}s, runs $runs, corpus $(ls "$work" | wc -l) files, crashes $crashes, exit $status (log $log)"
done
