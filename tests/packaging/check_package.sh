#!/usr/bin/env bash
# Builds the Debian package of a build folder into a throw-away folder and checks that it holds the
# programs, the desktop entry and the icon, and asks for what the programs load at run time as
# well as what they link: a package installed on a bare system must work as the build does.
# Usage: check_package.sh BUILD_DIR CPACK
set -euo pipefail
build=$1
cpack=$2

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
if ! "$cpack" --config "$build/CPackConfig.cmake" -G DEB -B "$out" >"$out/cpack.log" 2>&1; then
    cat "$out/cpack.log"
    exit 1
fi
debs=("$out"/*.deb)
deb=${debs[0]}

failed=0
field() { dpkg-deb -f "$deb" "$1" 2>/dev/null || true; }
# A field lists packages separated by commas, each perhaps with a version or alternatives.
lists() {
    local name=$1 package=$2 value
    value=$(field "$name")
    if ! tr ',|' '\n\n' <<<"$value" | sed 's/(.*)//; s/^ *//; s/ *$//' | grep -qx "$package"; then
        echo "$name does not list $package: $value"
        failed=1
    fi
}
files=$(dpkg-deb -c "$deb" | awk '{print $6}')
holds() {
    if ! grep -qx "./$1" <<<"$files"; then
        echo "the package lacks /$1"
        failed=1
    fi
}

holds usr/bin/zrconfig
holds usr/bin/zrconfig-cli
holds usr/share/applications/zrconfig.desktop
holds usr/share/icons/hicolor/scalable/apps/zrconfig.svg
# Loaded at run time, so not seen among the linked libraries: the window's platform plugin and the
# driver of the journal's default SQLite file.
lists Depends qt6-qpa-plugins
lists Depends libqt6sql6-sqlite
# Wanted by most: the PostgreSQL journal's driver and Qt's own translations (the standard buttons).
lists Recommends libqt6sql6-psql
lists Recommends qt6-translations-l10n

if [ "$failed" -ne 0 ]; then
    echo "Depends: $(field Depends)"
    exit 1
fi
echo "package $(basename "$deb") checked"
