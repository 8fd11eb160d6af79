#!/usr/bin/env bash
# Installs, builds and runs every test. Server tests run when VELKORA_TEST_SERVER names a
# Firebird server (.ci/run starts one); otherwise they are skipped.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${VELKORA_BUILD:-$root/build}"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
cd "$build"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)"
