#!/usr/bin/env bash
# Builds the benchmarks in Release and runs every one three times, then prints one table: a row per figure
# with min/median/max of the three runs. Books are made once and copied for each run.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${VELKORA_BENCH_BUILD:-$root/build-release}"
runs="${VELKORA_BENCH_RUNS:-3}"
"$root/scripts/install-deps.sh"
# bench_server measures only with VELKORA_BENCH_SERVER set (a Firebird server and ISC_USER / ISC_PASSWORD).
benches=(bench_dataset bench_accounts bench_voucher bench_explorer bench_report bench_batch bench_export bench_aging bench_import bench_start bench_server)
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVELKORA_BENCH=ON > /dev/null
cmake --build "$build" -j"$(nproc)" --target "${benches[@]}"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export VELKORA_BENCH_BOOKS="$work/books" QT_QPA_PLATFORM=offscreen
for run in $(seq 1 "$runs"); do
    for b in "${benches[@]}"; do
        echo "== run $run: $b" >&2
        VELKORA_BENCH_TABLE="$work/run$run.tsv" "$build/bin/$b" > "$work/$b.$run.log" 2>&1 \
            || { cat "$work/$b.$run.log" >&2; exit 1; }
    done
done
python3 "$root/scripts/benchtable.py" "$work"/run*.tsv
