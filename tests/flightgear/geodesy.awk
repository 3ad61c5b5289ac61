# SPDX-License-Identifier: GPL-3.0-or-later
# Positions as FlightGear compares them: earth-centred WGS84 coordinates, distances as the
# straight line between two such points (its SGVec3d::fromGeod and dist()).

function geodesy_init() {
    PI = atan2(0, -1)
    WGS84_A = 6378137.0
    WGS84_E2 = 0.00669437999014
    METRE_PER_NM = 1852.0
    METRE_PER_FOOT = 0.3048
}

# Sets CART_X, CART_Y, CART_Z to the earth-centred position of lat/lon (degrees) at height h (m).
function cartesian(lat, lon, h,    phi, lambda, n) {
    phi = lat * PI / 180
    lambda = lon * PI / 180
    n = WGS84_A / sqrt(1 - WGS84_E2 * sin(phi) * sin(phi))
    CART_X = (n + h) * cos(phi) * cos(lambda)
    CART_Y = (n + h) * cos(phi) * sin(lambda)
    CART_Z = (n * (1 - WGS84_E2) + h) * sin(phi)
}

function distance_nm(lat1, lon1, h1, lat2, lon2, h2,    x, y, z) {
    cartesian(lat1, lon1, h1)
    x = CART_X; y = CART_Y; z = CART_Z
    cartesian(lat2, lon2, h2)
    return sqrt((x - CART_X) ^ 2 + (y - CART_Y) ^ 2 + (z - CART_Z) ^ 2) / METRE_PER_NM
}

# Sets MOVED_LAT, MOVED_LON to the point `metres` from lat/lon along the true bearing (degrees),
# on a flat local plane: good to a metre over the few kilometres of a runway.
function move(lat, lon, bearing, metres,    b) {
    b = bearing * PI / 180
    MOVED_LAT = lat + metres * cos(b) / 111320
    MOVED_LON = lon + metres * sin(b) / (111320 * cos(lat * PI / 180))
}
