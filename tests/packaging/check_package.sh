#!/usr/bin/env bash
# Builds the Debian package from a build folder with cpack and checks that it
# holds the programs, the language file, the desktop entry and icon, the udev
# rule and the manual pages, and that its control data is sound.
set -euo pipefail
build_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

(cd "$build_dir" && cpack -G DEB -B "$work" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; exit 1; }
deb=$(ls "$work"/*.deb)
contents=$(dpkg-deb -c "$deb" | awk '{print $6}')

fail=0
for f in ./usr/bin/rvdesk ./usr/bin/rvdesk-launch ./usr/bin/rvctl ./usr/bin/rvsim \
         ./usr/share/rvdesk/RV_DESK.ini \
         ./usr/share/applications/rvdesk.desktop \
         ./usr/share/icons/hicolor/128x128/apps/rvdesk.png \
         ./usr/lib/udev/rules.d/70-rvbench-usbtmc.rules \
         ./usr/share/man/man1/rvctl.1 ./usr/share/man/man1/rvsim.1; do
  if ! grep -qxF "$f" <<<"$contents"; then
    echo "missing from the package: $f"
    fail=1
  fi
done

[ "$(dpkg-deb -f "$deb" Package)" = rvbench ] || { echo "package name is not rvbench"; fail=1; }
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libqt6widgets6 libsqlite3-0 fonts-wqy-microhei libxlsxwriter4 libzip4; do
  grep -q "$lib" <<<"$depends" || { echo "Depends lacks $lib: $depends"; fail=1; }
done
# The PostgreSQL client is opened only when shipping is used: named by hand.
grep -q libpq5 <<<"$(dpkg-deb -f "$deb" Recommends)" || { echo "Recommends lacks libpq5"; fail=1; }
dpkg-deb -e "$deb" "$work/control"
[ -x "$work/control/postinst" ] || { echo "postinst is missing or not executable"; fail=1; }

# The desktop entry names a program and an icon the package installs.
dpkg-deb -x "$deb" "$work/root"
desktop="$work/root/usr/share/applications/rvdesk.desktop"
grep -qx 'Exec=rvdesk-launch' "$desktop" || { echo "desktop entry does not start rvdesk-launch"; fail=1; }
[ -x "$work/root/usr/bin/rvdesk-launch" ] || { echo "rvdesk-launch is not executable"; fail=1; }
grep -qx 'Icon=rvdesk' "$desktop" || { echo "desktop entry names another icon"; fail=1; }
grep -qx 'Type=Application' "$desktop" || { echo "desktop entry is not an application"; fail=1; }
if command -v desktop-file-validate >/dev/null 2>&1; then
  desktop-file-validate "$desktop" || fail=1
fi
exit $fail
