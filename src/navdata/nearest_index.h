// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Points on the Earth found by their nearness to a position, by great-circle distance.
//
// The points lie in cells of one degree of latitude and longitude; cells of 2, 4, 8, ... 512
// degrees group them, each knowing which of its quarters hold points. A search takes the
// cells nearest first, by a lower bound of the distance from the position to anything inside
// a cell (the arc of latitude to it, the cap round its points, the least distance to its
// edges, each worked out only when the one before does not settle the cell's turn), and ends
// as soon as no cell left can hold anything nearer than the best point found. Empty parts of the world are never looked at, so the work of a search depends on
// how the points lie near the position and on their count, not on how much of the world they
// cover: a position on the other side of the Earth from every point costs about as much as
// one among them.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

namespace kolmar::navdata {

// The work one search did, for those who want to know it.
struct SearchWork {
    std::size_t cells = 0;      // cells taken from the queue and opened
    std::size_t distances = 0;  // distances to points computed
};

// Great-circle distance in km, on a sphere of the mean Earth radius.
double distanceKm(double lat1, double lon1, double lat2, double lon2);
// True when two latitudes alone lie farther apart than `km`, so that the positions do too.
bool beyondByLatitude(double lat1, double lat2, double km);

class NearestIndex {
public:
    // A position outside -90 to 90 and -180 to 180, or no number, is not added.
    void add(double latitude, double longitude, std::size_t item);
    bool empty() const { return points_.empty(); }
    // The item nearest to the position (of items equally near, the one added first); empty
    // when nothing was added or the position is no number. `work`, when given, gains the work
    // this search did.
    std::optional<std::size_t> nearest(double latitude, double longitude, SearchWork* work = nullptr) const;

private:
    struct Point {
        double latitude;
        double longitude;
        std::size_t item;
    };
    // Level 0: the points of each one-degree cell (indices into points_); level L of 1 to
    // kLevels - 1: the cells of level L - 1 that hold points, by the cell of 2^L degrees
    // they lie in. A cell is its row and column at its level, as one number.
    static constexpr int kLevels = 10;
    std::vector<Point> points_;
    std::unordered_map<std::uint32_t, std::vector<std::size_t>> leaves_;
    std::unordered_map<std::uint32_t, std::vector<std::uint32_t>> quarters_[kLevels];

    // Round each cell of 2 degrees or more that holds points, a cap on the sphere that holds
    // them all: its centre is the cell's first point, as a unit vector, its radius the angle to
    // the farthest point of the cell. Nothing in the cell lies nearer to a position than the
    // angle to the centre less the radius, which bounds a large cell with few points, or one
    // whose points gather in a corner of it, far more closely than its edges do. Made by the
    // first search after the last point was added, for all the searches that follow, in any
    // thread.
    struct Cap {
        double x, y, z;
        double radius;  // radians; below -1 for a cell without points
    };
    struct Caps {
        std::once_flag made;
        std::vector<Cap> ofLevel[kLevels];  // by row * columns of the level + column; level 0 has none
        Cap& of(int level, std::uint32_t cell);
    };
    void makeCaps() const;
    double capBoundKm(int level, std::uint32_t cell, double x, double y, double z) const;
    mutable std::unique_ptr<Caps> caps_ = std::make_unique<Caps>();
};

}  // namespace kolmar::navdata
