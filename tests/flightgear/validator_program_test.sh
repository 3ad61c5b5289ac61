#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# kolmar-validate-navdata on a small valid set of X-Plane 11 files (exit 0), on the same set with
# an airway end that no file holds (exit 1, the finding named by file and line), on a folder
# without the airway file (exit 1) and without a folder (exit 2).
#
# Usage: validator_program_test.sh VALIDATOR
set -euo pipefail

validator=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAILED: $*" >&2; failures=$((failures + 1)); }

expect() {  # exit status wanted, text the output must hold, arguments
    local want=$1 text=$2 status=0
    shift 2
    "$validator" "$@" > "$work/out" 2>&1 || status=$?
    [ "$status" -eq "$want" ] || fail "$* ended with $status, not $want: $(cat "$work/out")"
    grep -qF -- "$text" "$work/out" || fail "$* does not say \"$text\": $(cat "$work/out")"
}

header() { printf 'I\n%s Version - data cycle 2403, build 20240321, metadata %s. Test data.\n\n' "$1" "$2"; }
valid=$work/valid
mkdir "$valid"
{ header 1150 NavXP1150
  echo " 3  49.985153000   11.636669000   1625  11060   130       1.000 BAY  ENRT ED BAYREUTH VOR"
  echo 99; } > "$valid/earth_nav.dat"
{ header 1101 FixXP1101
  echo " 48.538611000   12.947778000 ABABI ENRT ED 2105426"
  echo 99; } > "$valid/earth_fix.dat"
{ header 1100 AwyXP1101
  echo "ABABI ED 11 BAY   ED  3 N 2 245 660 UL1-UL2"
  echo 99; } > "$valid/earth_awy.dat"
expect 0 "the three files are valid" "$valid"

mkdir "$work/faulty"
cp "$valid"/earth_nav.dat "$valid"/earth_fix.dat "$work/faulty/"
sed 's/^ABABI /QQQQQ /' "$valid/earth_awy.dat" > "$work/faulty/earth_awy.dat"
expect 1 "earth_awy.dat:4: end QQQQQ ED 11" "$work/faulty"
expect 1 ": 1 finding" "$work/faulty"

mkdir "$work/no-airways"
cp "$valid"/earth_nav.dat "$valid"/earth_fix.dat "$work/no-airways/"
expect 1 "earth_awy.dat" "$work/no-airways"

expect 2 "usage: kolmar-validate-navdata FOLDER"

[ "$failures" -eq 0 ] && echo "kolmar-validate-navdata: every case as expected"
exit $((failures > 0))
