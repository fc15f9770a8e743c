#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds the benchmarks under bench/ (Release, the
# "bench" preset of CMakePresets.json, -DBLACKJACK_BENCHMARKS=ON) and runs them,
# then prints one table with the targets. Not part of the tests.
#
#   BLACKJACK_BENCH_RUNS    start-up runs of each window (default 30, at least 20)
#   BLACKJACK_BUILD_PREFIX  builds in build/<prefix>bench instead of build/bench
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/install-deps.sh" --bench
jobs=$(nproc 2>/dev/null || echo 2)
cd "$root"

cmake --preset bench >/dev/null
cmake --build --preset bench -j "$jobs" --target bench_startup_table bench_startup_plain \
    bench_startup_runner bench_hand bench_idle bench_pictures
bin="$root/build/${BLACKJACK_BUILD_PREFIX:-}bench/bench"
runs=${BLACKJACK_BENCH_RUNS:-30}

results=$(mktemp)
trap 'rm -f "$results"' EXIT

echo "=== Start-up: table and plain window, $runs runs each, alternating"
"$bin/bench_startup_runner" "$bin/bench_startup_table" "$bin/bench_startup_plain" "$runs" \
    | tee -a "$results"
echo "=== One whole hand (Google Benchmark)"
"$bin/bench_hand" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
    | tee -a "$results"
echo "=== Idle while waiting for a bet"
"$bin/bench_idle" 2>/dev/null | tee -a "$results"
echo "=== What each picture costs to paint, uncached (for finding where time goes)"
"$bin/bench_pictures" --benchmark_min_time=0.1 --benchmark_color=false 2>/dev/null

value() { awk -v key="$1" '$1 == "RESULT" && $2 == key { v = $3 } END { print v }' "$results"; }
# verdict <value> <op> <limit>: "yes" when the value meets the target.
verdict() { awk -v v="$1" -v l="$3" -v op="$2" \
    'BEGIN { ok = (op == "<=") ? v <= l : (op == "<") ? v < l : v == l; print (ok ? "yes" : "NO") }'; }
mib() { awk -v kb="$1" 'BEGIN { printf "%.1f MiB", kb / 1024 }'; }

echo
echo "=== Black Jack benchmarks, $(date '+%Y-%m-%d %H:%M %Z')"
echo "Machine: $(nproc) CPUs, $(lscpu | sed -n 's/^Model name: *//p' | head -1)," \
    "Qt $(qtpaths6 --qt-version 2>/dev/null || echo 6), offscreen platform"
printf '%-44s %12s %12s %9s %8s %4s\n' "Measure" "Table" "Plain window" "Result" "Target" "Met"
row() { printf '%-44s %12s %12s %9s %8s %4s\n' "$@"; }
ratio=$(value startup_ratio)
row "(a) start-up to first paint, median" "$(value startup_table_ms) ms" \
    "$(value startup_plain_ms) ms" "$ratio" "<= 1.15" "$(verdict "$ratio" "<=" 1.15)"
row "    same, CPU time of the process" "$(value startup_cpu_table_ms) ms" \
    "$(value startup_cpu_plain_ms) ms" "$(value startup_cpu_ratio)" "" ""
for milestone in main application window; do
    row "    reached $milestone" "$(value "at_${milestone}_table_ms") ms" \
        "$(value "at_${milestone}_plain_ms") ms" "" "" ""
done
ratio=$(value rss_ratio)
row "(b) peak resident memory, median" "$(mib "$(value rss_table_kb)")" \
    "$(mib "$(value rss_plain_kb)")" "$ratio" "<= 1.15" "$(verdict "$ratio" "<=" 1.15)"
for milestone in application window first_paint; do
    row "    resident at $milestone" "$(mib "$(value "at_${milestone}_table_kb")")" \
        "$(mib "$(value "at_${milestone}_plain_kb")")" "" "" ""
done
hand=$(value hand_cpu_us)
row "(c) one whole hand, CPU time" "$hand us" "" "" "< 1000 us" "$(verdict "$hand" "<" 1000)"
for when in start after_hand; do
    events=$(value "idle_${when}_timer_events")
    row "(d) idle ($when): timer events in 1 s" "$events" "" "" "0" "$(verdict "$events" "==" 0)"
    row "    active table timers, paints, CPU" \
        "$(value "idle_${when}_active_timers"), $(value "idle_${when}_paints"), $(value "idle_${when}_cpu_ms") ms" \
        "" "" "" ""
done
