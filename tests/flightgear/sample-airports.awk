# SPDX-License-Identifier: GPL-3.0-or-later
# Writes an X-Plane 1000 airport file (FlightGear reads them from Scenery/NavData/apt/ICAO.dat)
# for every airport that the localizer, glideslope and marker rows (codes 4 to 9) of an
# earth_nav.dat name, with every runway they name. FlightGear drops such a navaid when its
# airport and runway are unknown, and the sample's airports are not in FlightGear's world data.
#
# A runway end is placed from the navaid file itself: 3 km long, its far end 300 m before the
# localizer of that end (or of its reciprocal), else 7 km past its outer marker. The file may be
# in the classic layout (810: airport and runway in fields 9 and 10, a localizer's true bearing
# in field 7) or in an X-Plane 11/12 one (airport in field 9, runway in 11, and from 1150 on
# the localizer's magnetic course x 360 + true bearing in field 7).
#
#   awk -f geodesy.awk -f sample-airports.awk -v out=DIR earth_nav.dat   (CR already removed)
# Prints "airports N runways M".

BEGIN {
    geodesy_init()
    LENGTH = 3000; LOC_BEYOND = 300; OM_BEFORE = 7000
}

FNR == 2 { runway_field = $1 + 0 >= 1100 ? 11 : 10 }

FNR > 2 && $1 >= 4 && $1 <= 9 && NF >= runway_field {
    airport = $9; end = $runway_field
    if (!(airport in elevation)) {
        elevation[airport] = $4
        airports[++airport_count] = airport
    }
    key = airport SUBSEP end
    if (!(key in seen)) {
        seen[key] = 1
        ends[airport, ++end_count[airport]] = end
        first_lat[key] = $2; first_lon[key] = $3
    }
    if (($1 == 4 || $1 == 5) && !(key in loc_lat)) {
        loc_lat[key] = $2; loc_lon[key] = $3; loc_course[key] = $7 - 360 * int($7 / 360)
    }
    if ($1 == 7 && !(key in om_lat)) {
        om_lat[key] = $2; om_lon[key] = $3; om_course[key] = $7
    }
}

function reciprocal(end,    number, side) {
    number = (substr(end, 1, 2) + 18) % 36
    if (number == 0) number = 36
    side = substr(end, 3, 1)
    if (side == "L") side = "R"; else if (side == "R") side = "L"
    return sprintf("%02d%s", number, side)
}

# Sets THRESHOLD_LAT/LON and FAR_LAT/LON of the runway landed on as `end`, when the rows of that
# end tell where it lies; returns 0 when they do not.
function place(key) {
    if (key in loc_lat) {
        move(loc_lat[key], loc_lon[key], loc_course[key] + 180, LOC_BEYOND)
        FAR_LAT = MOVED_LAT; FAR_LON = MOVED_LON
        move(FAR_LAT, FAR_LON, loc_course[key] + 180, LENGTH)
        THRESHOLD_LAT = MOVED_LAT; THRESHOLD_LON = MOVED_LON
        return 1
    }
    if (key in om_lat) {
        move(om_lat[key], om_lon[key], om_course[key], OM_BEFORE)
        THRESHOLD_LAT = MOVED_LAT; THRESHOLD_LON = MOVED_LON
        move(THRESHOLD_LAT, THRESHOLD_LON, om_course[key], LENGTH)
        FAR_LAT = MOVED_LAT; FAR_LON = MOVED_LON
        return 1
    }
    return 0
}

function runway_line(end_a, lat_a, lon_a, end_b, lat_b, lon_b) {
    return sprintf("100 45.00 1 0 0.25 0 0 0 %s %.8f %.8f 0 0 0 0 0 0 %s %.8f %.8f 0 0 0 0 0 0",
                   end_a, lat_a, lon_a, end_b, lat_b, lon_b)
}

END {
    runways = 0
    for (i = 1; i <= airport_count; i++) {
        airport = airports[i]
        file = out "/" airport ".dat"
        printf "I\n1000 Version - sample airport for the FlightGear check\n\n" > file
        printf "1 %d 0 0 %s %s\n", elevation[airport], airport, airport > file
        for (j = 1; j <= end_count[airport]; j++) {
            end = ends[airport, j]; other = reciprocal(end)
            if ((airport SUBSEP end) in written) continue
            written[airport, end] = 1; written[airport, other] = 1
            if (place(airport SUBSEP end)) {
                print runway_line(end, THRESHOLD_LAT, THRESHOLD_LON, other, FAR_LAT, FAR_LON) > file
            } else if (place(airport SUBSEP other)) {
                print runway_line(end, FAR_LAT, FAR_LON, other, THRESHOLD_LAT, THRESHOLD_LON) > file
            } else {
                # Only a glideslope or DME names this end: a runway on its runway number's heading.
                lat = first_lat[airport, end]; lon = first_lon[airport, end]
                move(lat, lon, substr(end, 1, 2) * 10, LENGTH)
                print runway_line(end, lat, lon, other, MOVED_LAT, MOVED_LON) > file
            }
            runways++
        }
        print "99" > file
        close(file)
    }
    printf "airports %d runways %d\n", airport_count, runways
}
