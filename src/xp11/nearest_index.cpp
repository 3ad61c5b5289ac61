// SPDX-License-Identifier: GPL-3.0-or-later
#include "xp11/nearest_index.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <queue>

namespace kolmar::xp11 {

namespace {

constexpr double kEarthRadiusKm = 6371.0088;
constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180;
constexpr int kRows = 180;     // one-degree cells: rows of latitude
constexpr int kColumns = 360;  // columns of longitude, wrapping round

int rowOf(double latitude) { return std::clamp(static_cast<int>(std::floor(latitude + 90)), 0, kRows - 1); }
int columnOf(double longitude) {
    int column = static_cast<int>(std::floor(longitude + 180)) % kColumns;
    return column < 0 ? column + kColumns : column;
}

std::uint32_t cellId(int row, int column) {
    return static_cast<std::uint32_t>(row) << 16 | static_cast<std::uint32_t>(column);
}
int rowOfCell(std::uint32_t cell) { return static_cast<int>(cell >> 16); }
int columnOfCell(std::uint32_t cell) { return static_cast<int>(cell & 0xFFFF); }
// The cell of the coarser level that holds a cell of the level below.
std::uint32_t parentOf(std::uint32_t cell) { return cellId(rowOfCell(cell) >> 1, columnOfCell(cell) >> 1); }

// A distance that nothing inside the cell of `level` lies nearer to the position than: the
// least distance to the cell, from the greatest cosine of the angle between the position and a
// point Q of the cell, cos d = sin(lat) sin(latQ) + cos(lat) cos(latQ) cos(dLon). Both cosines
// of latitude are never negative, so for each latQ the cell's nearest meridian gives the
// greatest value, A sin(latQ) + B cos(latQ) = C cos(latQ - t); over the cell's latitudes that
// is greatest at t when t lies among them, else at the nearer edge.
double cellBoundKm(int level, std::uint32_t cell, double latitude, double longitude) {
    const double size = static_cast<double>(1 << level);
    const double south = -90 + rowOfCell(cell) * size;
    const double north = std::min(90.0, south + size);
    const double west = -180 + columnOfCell(cell) * size;
    const double east = std::min(180.0, west + size);
    double dLon = 0;
    if (longitude < west || longitude > east) {
        const auto around = [](double degrees) { return degrees - 360 * std::floor(degrees / 360); };
        dLon = std::min({around(west - longitude), around(longitude - east), 180.0});
    }
    const double a = std::sin(latitude * kRadiansPerDegree);
    const double b = std::cos(latitude * kRadiansPerDegree) * std::cos(dLon * kRadiansPerDegree);
    const double c = std::hypot(a, b);
    const double t = std::atan2(a, b);
    const double southRadians = south * kRadiansPerDegree;
    const double northRadians = north * kRadiansPerDegree;
    const double greatest = t >= southRadians && t <= northRadians
                                ? c
                                : c * std::max(std::cos(southRadians - t), std::cos(northRadians - t));
    const double boundKm = kEarthRadiusKm * std::acos(std::clamp(greatest, -1.0, 1.0));
    // Kept below by more than the rounding of the arc cosine near 1 (about a tenth of a metre),
    // so that no point lies nearer than its cell's bound.
    return std::max(0.0, boundKm - 0.01);
}

}  // namespace

bool beyondByLatitude(double lat1, double lat2, double km) {
    return std::fabs(lat2 - lat1) * kRadiansPerDegree * kEarthRadiusKm > km;
}

double distanceKm(double lat1, double lon1, double lat2, double lon2) {
    const double dLat = (lat2 - lat1) * kRadiansPerDegree;
    const double dLon = (lon2 - lon1) * kRadiansPerDegree;
    const double a = std::sin(dLat / 2) * std::sin(dLat / 2) + std::cos(lat1 * kRadiansPerDegree) *
                                                                    std::cos(lat2 * kRadiansPerDegree) *
                                                                    std::sin(dLon / 2) * std::sin(dLon / 2);
    return 2 * kEarthRadiusKm * std::asin(std::min(1.0, std::sqrt(a)));
}

void NearestIndex::add(double latitude, double longitude, std::size_t item) {
    std::uint32_t cell = cellId(rowOf(latitude), columnOf(longitude));
    std::vector<std::size_t>& leaf = leaves_[cell];
    const bool newCell = leaf.empty();
    leaf.push_back(points_.size());
    points_.push_back({latitude, longitude, item});
    if (!newCell) return;
    // A cell that holds its first point becomes a quarter of the cell above it, and so on up
    // as long as the cell above was empty too.
    for (int level = 1; level < kLevels; ++level) {
        const std::uint32_t parent = parentOf(cell);
        std::vector<std::uint32_t>& quarters = quarters_[level][parent];
        const bool newParent = quarters.empty();
        quarters.push_back(cell);
        if (!newParent) return;
        cell = parent;
    }
}

std::optional<std::size_t> NearestIndex::nearest(double latitude, double longitude, SearchWork* work) const {
    if (points_.empty()) return std::nullopt;
    struct Open {
        double boundKm;
        int level;
        std::uint32_t cell;
        bool operator>(const Open& other) const { return boundKm > other.boundKm; }
    };
    std::priority_queue<Open, std::vector<Open>, std::greater<Open>> queue;
    queue.push({0.0, kLevels - 1, cellId(0, 0)});  // the one cell of the top level holds the world
    std::size_t best = points_.size();
    double bestKm = std::numeric_limits<double>::infinity();
    SearchWork done;
    while (!queue.empty()) {
        const Open open = queue.top();
        // A cell whose bound equals the best distance may still hold a point as near that was
        // added before the best one.
        if (open.boundKm > bestKm) break;
        queue.pop();
        ++done.cells;
        if (open.level == 0) {
            for (std::size_t index : leaves_.at(open.cell)) {
                const Point& point = points_[index];
                ++done.distances;
                const double km = distanceKm(latitude, longitude, point.latitude, point.longitude);
                if (km < bestKm || (km == bestKm && index < best)) {
                    bestKm = km;
                    best = index;
                }
            }
            continue;
        }
        for (std::uint32_t quarter : quarters_[open.level].at(open.cell)) {
            const double boundKm = cellBoundKm(open.level - 1, quarter, latitude, longitude);
            if (boundKm <= bestKm) queue.push({boundKm, open.level - 1, quarter});
        }
    }
    if (work) {
        work->cells += done.cells;
        work->distances += done.distances;
    }
    return points_[best].item;
}

}  // namespace kolmar::xp11
