# SPDX-License-Identifier: GPL-3.0-or-later
# What FlightGear 2020.3 keeps of an X-Plane navigation data file, by the rules of its loaders
# (src/Navaids/navdb.cxx, fixlist.cxx and airways.cxx of FlightGear), so that the cache it
# builds can be compared with the file:
#
#   awk -f geodesy.awk -f navdata-rules.awk -v file_kind=nav|fix|awy FILE   (CR already removed)
#
# Navaids are read in the classic layout (810) and in the X-Plane 11/12 ones (1100, 1150, 1200),
# as the version on the file's second line says; fixes in 600 and 1101 (FlightGear takes the
# first three fields of either); airways only in the 640 layout, the one FlightGear reads.
#
# Prints tab-separated lines:
#   rows     KIND COUNT              data rows of the file per kind
#   entry    KIND IDENT NAME         a record the cache must hold (markers have no ident: "-")
#   segment  LEVEL AIRWAY FROM TO    an airway segment the cache must hold (1 low, 2 high)
#   drop     RULE KIND LINE TEXT     a row one of FlightGear's rules leaves out
#   problem  FILE LINE TEXT          a line FlightGear warns about or misreads (FILE nav, fix, awy)

BEGIN {
    geodesy_init()
    FS = " "
    # Row codes of the navaid file and FlightGear's kinds (navdb.cxx mapRobinTypeToFGPType).
    split("2 NDB 3 VOR 4 ILS 5 LOC 6 GS 7 OM 8 MM 9 IM 12 DME 13 DME", pairs, " ")
    for (i = 1; i in pairs; i += 2) kind_of_code[pairs[i]] = pairs[i + 1]
    # Navaids closer than this with the same ident are duplicates (navdb.cxx).
    NAV_DUPLICATE_NM = 10
    # Fixes closer than this with the same ident are duplicates (fixlist.cxx).
    FIX_DUPLICATE_NM = 15
    done = 0
}

function problem(text) { printf "problem\t%s\t%d\t%s\n", file_kind, FNR, text }
function drop(rule, kind) { printf "drop\t%s\t%s\t%d\t%s\n", rule, kind, FNR, $0 }

# The header: FlightGear skips two lines and reads the format version from the second.
FNR == 1 { if ($0 != "I" && $0 != "A") problem("the first line is not \"I\" or \"A\""); next }
FNR == 2 {
    if ($1 !~ /^[0-9]+$/) problem("the second line holds no format version: \"" $0 "\"")
    version = $1 + 0
    next
}
done { next }

file_kind == "nav" { nav_row(); next }
file_kind == "fix" { fix_row(); next }
file_kind == "awy" { awy_row(); next }

function words_from(from,    i, text) {
    text = $from
    for (i = from + 1; i <= NF; i++) text = text " " $i
    return text
}

# The name FlightGear gives a navaid row. The classic layout has it from the ninth field on
# ("XKBR 08L ILS-cat-I" for an ILS: airport, runway, kind). The X-Plane 11/12 layouts put the
# terminal area and the ICAO region between ident and name; FlightGear skips the region and
# makes the name that of the classic layout: the terminal area and the name, except for an NDB,
# VOR or DME en route (ENRT), whose name is the name alone.
function navaid_name() {
    if (version < 1100) return words_from(9)
    if ($1 ~ /^(2|3|12|13)$/ && $9 == "ENRT") return words_from(11)
    return $9 " " words_from(11)
}

function nav_row(    kind, ident, name, i, key, n, best, best_nm, nm, runway, freq, h, words) {
    if (NF == 0) return
    if (NF == 1) { if ($1 == "99") done = 1; else problem("one field, but it is not 99"); return }
    if (NF < 9) { problem("fewer than 9 fields"); return }
    if (version >= 1100 && NF < 11) { problem("fewer than 11 fields, the least of this layout"); return }
    if (!($1 in kind_of_code)) { problem("row code " $1 " is not read"); return }
    kind = kind_of_code[$1]; ident = $8
    name = navaid_name()
    rows[kind]++
    h = $4 * METRE_PER_FOOT
    freq = int($5 + 0.5)

    # Rule nav-same-name: a navaid of the same kind, ident and name within 10 nm was read
    # before ("already defined nearby"). Every row read counts, also one a later rule drops.
    key = kind SUBSEP ident SUBSEP name
    for (i = 1; i <= named[key]; i++) {
        if (distance_nm($2, $3, h, named_lat[key, i], named_lon[key, i], named_h[key, i]) \
            <= NAV_DUPLICATE_NM) { drop("nav-same-name", kind); return }
    }
    n = ++named[key]
    named_lat[key, n] = $2; named_lon[key, n] = $3; named_h[key, n] = h

    # Rule nav-suspected-duplicate: the nearest navaid kept so far of the same kind and ident
    # lies within 10 nm ("nearby suspected duplicate"); a DME only counts at the same
    # frequency, a localizer or glideslope only when its runway already has one of the kind.
    # Markers are kept without an ident, so the lookup by ident never finds one.
    split(name, words, " ")
    runway = words[1] " " words[2]
    key = kind SUBSEP toupper(ident)
    best = 0
    for (i = 1; i <= kept[key]; i++) {
        nm = distance_nm($2, $3, h, kept_lat[key, i], kept_lon[key, i], kept_h[key, i])
        if (best == 0 || nm < best_nm) { best = i; best_nm = nm }
    }
    if (best && best_nm <= NAV_DUPLICATE_NM && kind !~ /^(OM|MM|IM)$/) {
        if ((kind == "DME" && kept_freq[key, best] == freq) || \
            (kind ~ /^(ILS|LOC|GS)$/ && ((kind SUBSEP runway) in runway_has)) || \
            kind !~ /^(DME|ILS|LOC|GS)$/) { drop("nav-suspected-duplicate", kind); return }
    }
    n = ++kept[key]
    kept_lat[key, n] = $2; kept_lon[key, n] = $3; kept_h[key, n] = h; kept_freq[key, n] = freq
    if (kind ~ /^(ILS|LOC|GS)$/) runway_has[kind, runway] = 1
    printf "entry\t%s\t%s\t%s\n", kind, (kind ~ /^(OM|MM|IM)$/ ? "-" : ident), name
}

function fix_row(    i, n) {
    if (NF == 0) return
    if (NF == 1) { if ($1 == "99") done = 1; else problem("one field, but it is not 99"); return }
    # 3 fields in the 600 layout, 6 in 1101 (5 in 1100); FlightGear reads the first three.
    if (NF != 3 && NF != 5 && NF != 6) { problem("expected 3, 5 or 6 fields, got " NF); return }
    rows["FIX"]++
    # Rule fix-same-ident: a fix of the same ident was kept within 15 nm ("skipping fix ...
    # already defined nearby"). Navaids do not count: a fix beside its VOR is kept.
    for (i = 1; i <= fixes[$3]; i++) {
        if (distance_nm($1, $2, 0, fix_lat[$3, i], fix_lon[$3, i], 0) < FIX_DUPLICATE_NM) {
            drop("fix-same-ident", "FIX"); return
        }
    }
    n = ++fixes[$3]
    fix_lat[$3, n] = $1; fix_lon[$3, n] = $2
    printf "entry\tFIX\t%s\t\n", $3
}

function awy_row(    count, names, i) {
    if (NF == 0) return
    if (NF == 1 && $1 == "99") { done = 1; return }
    if (NF != 10) { problem("expected 10 fields, got " NF); return }
    if ($7 != 1 && $7 != 2) { problem("airway level " $7 " is neither 1 nor 2"); return }
    rows[$7 == 1 ? "low" : "high"]++
    # Rule awy-joined-names: an airway name "A-B" gives one segment on each of A and B.
    count = split($10, names, "-")
    for (i = 1; i <= count; i++) printf "segment\t%s\t%s\t%s\t%s\n", $7, names[i], $1, $4
}

END {
    for (kind in rows) printf "rows\t%s\t%d\n", kind, rows[kind]
}
