#!/usr/bin/env bash
# Builds the Debian package from a build tree and checks what it holds: the files an installed
# program needs, the runtime packages it depends on, a desktop entry and AppStream data that the
# standard validators accept.
set -euo pipefail
build="$1"
cpack="${2:-cpack}"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$cpack" -G DEB -B "$out" --config "$build/CPackConfig.cmake" > "$out/cpack.log" 2>&1 || { cat "$out/cpack.log"; fail "cpack"; }
deb=$(ls "$out"/velkora_*.deb) || fail "no package made"

files=$(dpkg-deb -c "$deb" | awk '{print $6}')
for f in ./usr/bin/velkora ./usr/bin/velkora-mkdb ./usr/bin/velkora-report \
         ./usr/share/velkora/rapor/CariExtre.fr3 ./usr/share/velkora/rapor/CariListe.fr3 ./usr/share/velkora/rapor/Mutabakat.fr3 ./usr/share/velkora/rapor/Yaslandirma.fr3 \
         ./usr/share/applications/org.velkora.Velkora.desktop ./usr/share/metainfo/org.velkora.Velkora.metainfo.xml \
         ./usr/share/icons/hicolor/48x48/apps/velkora.png ./usr/share/icons/hicolor/256x256/apps/velkora.png \
         ./usr/share/icons/hicolor/scalable/apps/velkora.svg; do
    grep -qxF "$f" <<< "$files" || fail "$f is not in the package"
done

[ "$(dpkg-deb -f "$deb" Package)" = velkora ] || fail "package name"
depends=$(dpkg-deb -f "$deb" Depends)
for p in libfbclient2 firebird3.0-server-core libqt6widgets6 libqt6network6 libqt6printsupport6 libqt6xml6 libxlsxwriter \
         qt6-qpa-plugins fonts-liberation2 oxygen-icon-theme; do
    grep -q "$p" <<< "$depends" || fail "Depends lacks $p: $depends"
done

dpkg-deb -x "$deb" "$out/root"
desktop-file-validate "$out/root/usr/share/applications/org.velkora.Velkora.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$out/root/usr/share/metainfo/org.velkora.Velkora.metainfo.xml" || fail "appstreamcli validate"
grep -q '^Icon=velkora$' "$out/root/usr/share/applications/org.velkora.Velkora.desktop" || fail "desktop entry icon"
echo "ok: $(basename "$deb"), $(du -k "$deb" | cut -f1) KiB"
