#!/usr/bin/env bash
# Builds with AddressSanitizer and UndefinedBehaviorSanitizer into build-asan/ (or
# $VELKORA_ASAN_BUILD) and runs every test under them. Any finding fails the run; the only
# suppressions are the Firebird client library's own (scripts/lsan.supp).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${VELKORA_ASAN_BUILD:-$root/build-asan}"
"$root/scripts/install-deps.sh"
flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DVELKORA_BENCH=OFF -DCMAKE_CXX_FLAGS="$flags" \
      -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" > /dev/null
cmake --build "$build" -j"$(nproc)"
cd "$build"
# The engine is a plugin loaded with dlopen and keeps thread-local data; LeakSanitizer's reading
# of such dynamic TLS crashed its tracer at exit ("Tracer caught signal 11") without this.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1:intercept_tls_get_addr=0"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)"
