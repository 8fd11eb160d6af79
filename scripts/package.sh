#!/usr/bin/env bash
# Builds Release and makes the Debian package: build-package/velkora_<version>_amd64.deb.
# Install it with: sudo apt-get install ./build-package/velkora_*.deb
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${VELKORA_PACKAGE_BUILD:-$root/build-package}"
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVELKORA_BENCH=OFF -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON > /dev/null
cmake --build "$build" -j"$(nproc)" --target velkora velkora-mkdb velkora-report
(cd "$build" && cpack -G DEB -B "$build" > /dev/null)
ls "$build"/velkora_*.deb
