#!/usr/bin/env bash
# Installs, builds and starts Velkora on an embedded demo database beside the executable.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${VELKORA_BUILD:-$root/build}"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
bin="$build/bin"
demo="$bin/velkora-demo.fdb"
if [ ! -f "$demo" ]; then
    "$bin/velkora-mkdb" --demo "$demo" > /dev/null
    echo "Örnek veritabanı oluşturuldu: $demo"
fi
[ -f "$bin/Database.txt" ] || printf '%s\r\n' "$demo" > "$bin/Database.txt"
if [ -x "$bin/velkora" ]; then
    exec "$bin/velkora"
fi
echo "Veritabanı hazır: $demo"
