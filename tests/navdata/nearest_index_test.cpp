// SPDX-License-Identifier: GPL-3.0-or-later
// The search for the nearest point: the same answer as a look at every point, and little work
// however small a part of the world the points cover.

#include <gtest/gtest.h>

#include <cstddef>
#include <limits>
#include <random>
#include <vector>

#include "navdata/nearest_index.h"

namespace kolmar::navdata {
namespace {

struct Position {
    double latitude, longitude;
};

// The answer of a look at every point: the nearest, of points equally near the first added.
std::size_t nearestByLookingAtAll(const std::vector<Position>& points, Position at) {
    std::size_t best = 0;
    for (std::size_t i = 1; i < points.size(); ++i)
        if (distanceKm(at.latitude, at.longitude, points[i].latitude, points[i].longitude) <
            distanceKm(at.latitude, at.longitude, points[best].latitude, points[best].longitude))
            best = i;
    return best;
}

NearestIndex indexOf(const std::vector<Position>& points) {
    NearestIndex index;
    for (std::size_t i = 0; i < points.size(); ++i) index.add(points[i].latitude, points[i].longitude, i);
    return index;
}

// Positions every `step` degrees over the whole world, poles and the date line included.
std::vector<Position> worldGrid(double step) {
    std::vector<Position> grid;
    for (double latitude = -90; latitude <= 90; latitude += step)
        for (double longitude = -180; longitude <= 180; longitude += step) grid.push_back({latitude, longitude});
    return grid;
}

TEST(NearestIndex, FindsWhatALookAtEveryPointFinds) {
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> latitude(-90, 90), longitude(-180, 180);
    std::vector<Position> points;
    for (int i = 0; i < 400; ++i) points.push_back({latitude(random), longitude(random)});
    // Points on the date line, at the poles and on cell edges.
    for (const Position p : {Position{0, 180}, Position{0, -180}, Position{90, 0}, Position{-90, 45}, Position{45, 15},
                             Position{-89.5, -179.5}})
        points.push_back(p);
    const NearestIndex index = indexOf(points);
    std::vector<Position> queries = worldGrid(7.5);
    for (int i = 0; i < 400; ++i) queries.push_back({latitude(random), longitude(random)});
    for (const Position at : queries)
        EXPECT_EQ(index.nearest(at.latitude, at.longitude), nearestByLookingAtAll(points, at))
            << at.latitude << " " << at.longitude;
}

TEST(NearestIndex, OfPointsEquallyNearTheFirstAddedWins) {
    NearestIndex index;
    index.add(50.5, 15.5, 7);
    index.add(49.5, 15.5, 8);  // as far from 50.0 15.5 as the first
    index.add(50.5, 15.5, 9);  // the same place as the first
    EXPECT_EQ(index.nearest(50.0, 15.5), 7u);
    EXPECT_EQ(index.nearest(50.6, 15.5), 7u);
}

TEST(NearestIndex, NothingAddedFindsNothing) { EXPECT_FALSE(NearestIndex().nearest(50, 15).has_value()); }

TEST(NearestIndex, PositionsThatAreNoPlaceOnEarthAreNeitherAddedNorFound) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    NearestIndex index;
    index.add(nan, 15, 1);
    index.add(50, 1e23, 2);
    index.add(95, 15, 3);
    EXPECT_TRUE(index.empty());
    index.add(50, 15, 4);
    EXPECT_EQ(index.nearest(-50, -165), 4u);
    EXPECT_FALSE(index.nearest(nan, 15).has_value());
    EXPECT_FALSE(index.nearest(50, nan).has_value());
}

// Points of central Europe only, searched from every part of the world: each search opens a
// few dozen cells and measures at most the points of one band of latitude (from a pole, where
// a whole band lies equally far), where a search in rings of one-degree cells round the
// position would look at tens of thousands of empty cells for a position far away.
TEST(NearestIndex, TheWorkOfASearchDoesNotGrowWithTheEmptyWorldAroundThePoints) {
    std::mt19937_64 random(11);
    std::uniform_real_distribution<double> latitude(47, 52), longitude(11, 20);
    std::vector<Position> points;
    for (int i = 0; i < 2000; ++i) points.push_back({latitude(random), longitude(random)});
    const NearestIndex index = indexOf(points);

    SearchWork most;
    for (const Position at : worldGrid(5)) {
        SearchWork work;
        ASSERT_EQ(index.nearest(at.latitude, at.longitude, &work), nearestByLookingAtAll(points, at));
        most.cells = std::max(most.cells, work.cells);
        most.distances = std::max(most.distances, work.distances);
    }
    EXPECT_LE(most.cells, 40u);
    EXPECT_LE(most.distances, 450u);

    // A single point, from its antipode.
    NearestIndex one;
    one.add(50.1, 14.3, 0);
    SearchWork work;
    EXPECT_EQ(one.nearest(-50.1, -165.7, &work), 0u);
    EXPECT_LE(work.cells, 10u);
    EXPECT_EQ(work.distances, 1u);
}

}  // namespace
}  // namespace kolmar::navdata
