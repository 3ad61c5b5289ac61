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

// Sparse points, as default data that covers only a part of the world leaves them: clusters
// whose first point lies at their edge, lone points at a pole and across the date line, points
// as near to a position as each other. Every position of the world finds what a look at every
// point finds, so that a bound that is too high (a missed point) or a search that ends early
// (a wrong one) shows.
TEST(NearestIndex, OnSparsePointsFindsWhatALookAtEveryPointFinds) {
    std::mt19937_64 random(23);
    const auto cluster = [&](std::vector<Position>& points, Position first, double south, double north, double west,
                             double east, int count) {
        points.push_back(first);
        std::uniform_real_distribution<double> latitude(south, north), longitude(west, east);
        for (int i = 0; i < count; ++i) points.push_back({latitude(random), longitude(random)});
    };
    struct Case {
        const char* name;
        std::vector<Position> points;
    };
    std::vector<Case> cases;
    {
        Case europe{"a cluster of central Europe, its first point at its edge", {}};
        cluster(europe.points, {45.0, 5.0}, 45, 55, 5, 25, 300);
        cases.push_back(std::move(europe));
    }
    cases.push_back({"one point", {{50.1, 14.3}}});
    cases.push_back({"lone points at the poles and on both sides of the date line",
                     {{89.9, 10}, {-89.9, -170}, {10, 179.95}, {-10, -179.95}, {0.5, 0.5}}});
    cases.push_back({"points equally near the equator and the prime meridian",
                     {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 0}, {0, 180}, {0, -180}}});
    {
        Case pacific{"a cluster across the date line and a far lone point", {}};
        cluster(pacific.points, {-15.0, 178.0}, -20, -10, 175, 180, 60);
        cluster(pacific.points, {-12.0, -178.0}, -20, -10, -180, -175, 60);
        pacific.points.push_back({60, 30});
        cases.push_back(std::move(pacific));
    }
    {
        Case twoClusters{"two clusters far apart, each in a corner of a large cell", {}};
        cluster(twoClusters.points, {-60.0, -100.0}, -64, -60, -100, -96, 40);
        cluster(twoClusters.points, {70.0, 120.0}, 70, 71, 120, 121, 40);
        cases.push_back(std::move(twoClusters));
    }

    std::uniform_real_distribution<double> latitude(-90, 90), longitude(-180, 180);
    std::vector<Position> queries = worldGrid(2.5);
    for (int i = 0; i < 2000; ++i) queries.push_back({latitude(random), longitude(random)});
    for (const Case& c : cases) {
        const NearestIndex index = indexOf(c.points);
        for (const Position at : queries)
            ASSERT_EQ(index.nearest(at.latitude, at.longitude), nearestByLookingAtAll(c.points, at))
                << c.name << ", from " << at.latitude << " " << at.longitude;
        for (std::size_t i = 0; i < c.points.size(); ++i)
            ASSERT_EQ(index.nearest(c.points[i].latitude, c.points[i].longitude),
                      nearestByLookingAtAll(c.points, c.points[i]))
                << c.name << ", from its point " << i;
    }
}

// A point added after a search is found by the searches that follow.
TEST(NearestIndex, APointAddedAfterASearchIsFound) {
    NearestIndex index;
    index.add(50, 15, 0);
    EXPECT_EQ(index.nearest(-30, 140), 0u);
    index.add(-31, 141, 1);
    EXPECT_EQ(index.nearest(-30, 140), 1u);
    index.add(-30, 140, 2);
    EXPECT_EQ(index.nearest(-30, 140), 2u);
    EXPECT_EQ(index.nearest(49, 14), 0u);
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
