# SPDX-License-Identifier: GPL-3.0-or-later
# Writes X-Plane 11 default data for the sample region (tools/sample-data/region), the files a
# conversion into the X-Plane 11/12 layouts takes its ICAO regions, ILS positions and markers
# from: earth_nav.dat (1150) from the sample's navaid file (810), earth_fix.dat (1101) from the
# waypoints of its database that are no navaid, and an earth_awy.dat (1100) without segments.
#
#   awk -f geodesy.awk -f sample-xp11-default.awk -v out=DIR earth_nav.dat Waypoints.tsv
#   (CR already removed from earth_nav.dat)
#
# The sample is made up, so what the old layout does not hold is derived, as X-Plane's own data
# would have it: every row lies in the region "XK" of the sample's airports (XKBR, XKLM, ...),
# en route (ENRT) except the parts of an ILS, which lie in their airport; a localizer's magnetic
# front course is its true bearing less the variation of the nearest VOR; a marker names the
# localizer of its runway (the one marker without a localizer names its airport); NDB and VOR
# classes come from their ranges; every fix is a named intersection.

BEGIN {
    geodesy_init()
    REGION = "XK"
    # ARINC 424 waypoint type "R" (named intersection), as X-Plane stores it: 0x202052.
    FIX_TYPE = 2105426
    HEADER = ", build 20240321, metadata %s. Sample region of the kolmar project in the X-Plane 11" \
             " layouts: fictional data over the North Atlantic, for the FlightGear check.\r\n"
    nav = out "/earth_nav.dat"; fix = out "/earth_fix.dat"; awy = out "/earth_awy.dat"
    printf "I\r\n1150 Version - data cycle 2403" HEADER "\r\n", "NavXP1150" > nav
    printf "I\r\n1101 Version - data cycle 2403" HEADER "\r\n", "FixXP1101" > fix
    printf "I\r\n1100 Version - data cycle 2403" HEADER "\r\n99\r\n", "AwyXP1101" > awy
    close(awy)
}

function rest(from,    i, text) {
    text = $from
    for (i = from + 1; i <= NF; i++) text = text " " $i
    return text
}

function ndb_class(range) { return range < 20 ? 15 : range < 38 ? 25 : range < 63 ? 50 : 75 }
function vor_class(range) { return range <= 25 ? 25 : range <= 40 ? 40 : 130 }

# The variation of the VOR nearest to lat/lon (0 when the file has none).
function variation(lat, lon,    i, nm, best, best_nm) {
    best = 0
    for (i = 1; i <= vors; i++) {
        nm = distance_nm(lat, lon, 0, vor_lat[i], vor_lon[i], 0)
        if (best == 0 || nm < best_nm) { best = i; best_nm = nm }
    }
    return best ? vor_var[best] : 0
}

function nav_row(code, value, ident, terminal, name) {
    printf "%2d %12s %13s %6d %5d %3d %11s %-4s %s %s %s\r\n", code, $2, $3, $4, $5, $6 + 0, value, ident,
           terminal, REGION, name > nav
}

# The navaid file: header lines skipped, rows converted in their order (sorted by row code).
FNR == NR {
    if (FNR <= 2 || NF < 9) next
    code = $1
    if (code == 2) {
        $6 = ndb_class($6); nav_row(2, "0.000", $8, "ENRT", rest(9))
    } else if (code == 3) {
        vors++; vor_lat[vors] = $2; vor_lon[vors] = $3; vor_var[vors] = $7
        $6 = vor_class($6); nav_row(3, sprintf("%.3f", $7), $8, "ENRT", rest(9))
    } else if (code == 4 || code == 5) {
        magnetic = int($7 - variation($2, $3) + 0.5) % 360
        if (magnetic < 0) magnetic += 360
        localizer[$9, $10] = $8
        nav_row(code, sprintf("%.3f", magnetic * 360 + $7), $8, $9, rest(10))
    } else if (code == 6) {
        nav_row(6, sprintf("%.3f", $7), $8, $9, rest(10))
    } else if (code >= 7 && code <= 9) {
        ident = (($9, $10) in localizer) ? localizer[$9, $10] : $9
        nav_row(code, sprintf("%.3f", $7), ident, $9, rest(10))
    } else if ((code == 12 || code == 13) && $NF == "DME-ILS") {
        nav_row(code, sprintf("%.3f", $7), $8, $9, rest(10))
    } else if (code == 12 || code == 13) {
        nav_row(code, sprintf("%.3f", $7), $8, "ENRT", rest(9))
    }
    next
}

# The database's waypoints (tab-separated, a header of column names): those that are no navaid.
FNR == 1 {
    FS = "\t"; $0 = $0
    for (i = 1; i <= NF; i++) column[substr($i, 1, index($i, ":") - 1)] = i
    next
}
$column["Collocated"] != 1 && $column["NavaidID"] == "" {
    printf "%13.9f %14.9f %s ENRT %s %d\r\n", $column["Latitude"], $column["Longtitude"], $column["Ident"],
           REGION, FIX_TYPE > fix
}

END {
    print "99\r" > nav
    print "99\r" > fix
}
