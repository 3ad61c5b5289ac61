#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# kolmar-cli on the region database (tests/fixtures/region) in both families of layouts: the
# classic files into an X-Plane 10 data folder, and the X-Plane 11/12 files into the Custom Data
# of a folder with X-Plane 11's default data of the region (tests/fixtures/xp11-region). Every
# written file, the report of what was left out and the table keys written into nd.mdb (as
# mdb-export reads it back) must be byte for byte the files kept in tests/goldens/region-*/.
#
# Usage: region_goldens_test.sh KOLMAR_CLI SOURCE_DIR [--renew]
# With --renew the goldens are written from this run instead (after a change of the output that
# is meant, checked by reading the difference).
set -euo pipefail

cli=$1 source=$2 renew=${3:-}
fixtures=$source/tests/fixtures
goldens=$source/tests/goldens
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# run NAME DEFAULT_DATA... : converts a copy of the region database into a fresh X-Plane
# folder whose default data are the files given; the written files are gathered in $work/NAME.
run() {
    local name=$1 root=$work/$1
    shift
    mkdir -p "$root/home" "$root/fs9/feelthere/nd" "$root/x-plane/Resources/default data" "$root/out"
    cp "$fixtures/region/nd.mdb" "$root/fs9/feelthere/nd/"
    cp "$@" "$root/x-plane/Resources/default data/"
    "$cli" --home "$root/home" --nd "$root/fs9/feelthere" --xp "$root/x-plane" --user Admin -q
    local written="$root/x-plane/Resources/default data"
    [ -d "$root/x-plane/Custom Data" ] && written="$root/x-plane/Custom Data"
    cp "$written"/earth_fix.dat "$written"/earth_awy.dat "$written"/earth_nav.dat "$root/out/"
    find "$root/home" -name left_out.txt -exec cp {} "$root/out/" \;
    mdb-export "$root/fs9/feelthere/nd/nd.mdb" keys > "$root/out/keys.csv"
    if [ "$renew" = --renew ]; then
        rm -rf "${goldens:?}/$name" && cp -r "$root/out" "$goldens/$name"
    elif ! diff -r "$goldens/$name" "$root/out" > "$work/$name.diff"; then
        echo "FAILED: the $name files differ from tests/goldens/$name:" >&2
        head -n 40 "$work/$name.diff" >&2
        failures=$((failures + 1))
    fi
}

run region-classic "$fixtures/region/earth_nav.dat"
run region-xp11 "$fixtures/xp11-region/earth_nav.dat" "$fixtures/xp11-region/earth_fix.dat" \
    "$fixtures/xp11-region/earth_awy.dat"
exit $((failures > 0))
