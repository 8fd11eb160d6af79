#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, AddressSanitizer and UndefinedBehaviorSanitizer into
# build-fuzz/ (or $VELKORA_FUZZ_BUILD) and runs each for $VELKORA_FUZZ_SECONDS (60) from its
# seed corpus in fuzz/corpus/. A crash fails the run; its input is kept in build-fuzz/crashes/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${VELKORA_FUZZ_BUILD:-$root/build-fuzz}"
seconds="${VELKORA_FUZZ_SECONDS:-60}"
"$root/scripts/install-deps.sh" clang libclang-rt-14-dev
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer -g"
cmake -S "$root" -B "$build" -DVELKORA_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
      -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" > /dev/null
cmake --build "$build" -j"$(nproc)" --target fuzz_template fuzz_expression fuzz_layout fuzz_databaselist fuzz_sheet
mkdir -p "$build/crashes"
export ASAN_OPTIONS="detect_leaks=0:halt_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
for target in template expression layout databaselist sheet; do
    work="$build/corpus/$target"
    mkdir -p "$work"
    echo "fuzz_$target: $seconds s"
    "$build/bin/fuzz_$target" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="$build/crashes/$target-" "$work" "$root/fuzz/corpus/$target" 2>&1 | tail -n 3
done
