// SPDX-License-Identifier: GPL-3.0-or-later
#include "navdata/nearest_index.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace kolmar::navdata {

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

// The edges of a cell of `level`, in degrees.
struct CellEdges {
    double south, north, west, east;
};
CellEdges edgesOf(int level, std::uint32_t cell) {
    const double size = static_cast<double>(1 << level);
    const double south = -90 + rowOfCell(cell) * size;
    const double west = -180 + columnOfCell(cell) * size;
    return {south, std::min(90.0, south + size), west, std::min(180.0, west + size)};
}

// The bounds below are kept lower by more than the rounding of the arc cosine near 1 (about a
// tenth of a metre), so that no point lies nearer than its cell's bound.
constexpr double kBoundMarginKm = 0.01;

// A quick distance that nothing inside the cell lies nearer to the position than: the arc of
// latitude between the position and the cell.
double latitudeBoundKm(const CellEdges& edges, double latitude) {
    const double dLat = latitude < edges.south ? edges.south - latitude
                        : latitude > edges.north ? latitude - edges.north
                                                 : 0.0;
    return std::max(0.0, dLat * kRadiansPerDegree * kEarthRadiusKm - kBoundMarginKm);
}

// The least distance from the position to the cell, a little less: from the greatest cosine of
// the angle between the position and a point Q of the cell, cos d = sin(lat) sin(latQ) +
// cos(lat) cos(latQ) cos(dLon). Both cosines of latitude are never negative, so for each latQ
// the cell's nearest meridian gives the greatest value, A sin(latQ) + B cos(latQ) =
// C cos(latQ - t); over the cell's latitudes that is greatest at t when t lies among them,
// else at the nearer edge.
double cellBoundKm(const CellEdges& edges, double latitude, double longitude) {
    double dLon = 0;
    if (longitude < edges.west || longitude > edges.east) {
        const auto around = [](double degrees) { return degrees - 360 * std::floor(degrees / 360); };
        dLon = std::min({around(edges.west - longitude), around(longitude - edges.east), 180.0});
    }
    if (dLon == 0) return latitudeBoundKm(edges, latitude);  // the cell's meridians hold the position
    const double a = std::sin(latitude * kRadiansPerDegree);
    const double b = std::cos(latitude * kRadiansPerDegree) * std::cos(dLon * kRadiansPerDegree);
    const double c = std::hypot(a, b);
    const double t = std::atan2(a, b);
    const double south = edges.south * kRadiansPerDegree;
    const double north = edges.north * kRadiansPerDegree;
    const double greatest = t >= south && t <= north ? c : c * std::max(std::cos(south - t), std::cos(north - t));
    return std::max(0.0, kEarthRadiusKm * std::acos(std::clamp(greatest, -1.0, 1.0)) - kBoundMarginKm);
}

// The unit vector of a position.
struct UnitVector {
    double x, y, z;
};
UnitVector unitVectorOf(double latitude, double longitude) {
    const double lat = latitude * kRadiansPerDegree, lon = longitude * kRadiansPerDegree;
    return {std::cos(lat) * std::cos(lon), std::cos(lat) * std::sin(lon), std::sin(lat)};
}

int columnsOfLevel(int level) { return (kColumns >> level) + 1; }
int rowsOfLevel(int level) { return (kRows >> level) + 1; }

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
    if (!(latitude >= -90 && latitude <= 90 && longitude >= -180 && longitude <= 180)) return;
    if (!caps_->ofLevel[1].empty()) caps_ = std::make_unique<Caps>();  // made again by the next search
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

NearestIndex::Cap& NearestIndex::Caps::of(int level, std::uint32_t cell) {
    return ofLevel[level][static_cast<std::size_t>(rowOfCell(cell)) * columnsOfLevel(level) +
                          static_cast<std::size_t>(columnOfCell(cell))];
}

void NearestIndex::makeCaps() const {
    std::call_once(caps_->made, [this] {
        for (int level = 1; level < kLevels; ++level)
            caps_->ofLevel[level].assign(static_cast<std::size_t>(rowsOfLevel(level)) * columnsOfLevel(level),
                                         Cap{0, 0, 0, -2});
        // The centres and the least cosine of the angle to them first, then the angles.
        for (const Point& point : points_) {
            const UnitVector at = unitVectorOf(point.latitude, point.longitude);
            const int row = rowOf(point.latitude), column = columnOf(point.longitude);
            for (int level = 1; level < kLevels; ++level) {
                Cap& cap = caps_->of(level, cellId(row >> level, column >> level));
                if (cap.radius < -1)
                    cap = {at.x, at.y, at.z, 1.0};
                else
                    cap.radius = std::min(cap.radius, at.x * cap.x + at.y * cap.y + at.z * cap.z);
            }
        }
        for (std::vector<Cap>& level : caps_->ofLevel)
            for (Cap& cap : level)
                if (cap.radius >= -1) cap.radius = std::acos(std::clamp(cap.radius, -1.0, 1.0));
    });
}

// A distance that nothing inside the cell's cap lies nearer to the position (x, y, z) than; the
// same margin as the cell's other bounds covers the rounding of the arc cosines.
double NearestIndex::capBoundKm(int level, std::uint32_t cell, double x, double y, double z) const {
    const Cap& cap = caps_->of(level, cell);
    const double angle = std::acos(std::clamp(x * cap.x + y * cap.y + z * cap.z, -1.0, 1.0));
    return std::max(0.0, (angle - cap.radius) * kEarthRadiusKm - kBoundMarginKm);
}

std::optional<std::size_t> NearestIndex::nearest(double latitude, double longitude, SearchWork* work) const {
    if (points_.empty() || std::isnan(latitude) || std::isnan(longitude)) return std::nullopt;
    // A cell waits with a quick bound first: the arc of latitude to it. When it comes to the
    // front it waits again with the bound of its cap (a cell of one degree has none), then with
    // its least distance, each only when greater than the bound before: most cells never need
    // the later ones.
    enum class Stage { ByLatitude, ByCap, Least };
    struct Open {
        double boundKm;
        int level;
        std::uint32_t cell;
        Stage stage;
        bool operator>(const Open& other) const { return boundKm > other.boundKm; }
    };
    // A heap, nearest first, in room kept from search to search of the thread.
    thread_local std::vector<Open> queue;
    queue.clear();
    const auto push = [](const Open& open) {
        queue.push_back(open);
        std::push_heap(queue.begin(), queue.end(), std::greater<Open>());
    };
    push({0.0, kLevels - 1, cellId(0, 0), Stage::Least});  // the one cell of the top level holds the world
    std::size_t best = points_.size();
    double bestKm = std::numeric_limits<double>::infinity();
    SearchWork done;
    makeCaps();
    const UnitVector at = unitVectorOf(latitude, longitude);
    while (!queue.empty()) {
        const Open open = queue.front();
        // A cell whose bound equals the best distance may still hold a point as near that was
        // added before the best one.
        if (open.boundKm > bestKm) break;
        std::pop_heap(queue.begin(), queue.end(), std::greater<Open>());
        queue.pop_back();
        if (open.stage == Stage::ByLatitude && open.level > 0) {
            const double capKm = capBoundKm(open.level, open.cell, at.x, at.y, at.z);
            if (capKm > open.boundKm) {
                if (capKm <= bestKm) push({capKm, open.level, open.cell, Stage::ByCap});
                continue;
            }
        }
        if (open.stage != Stage::Least) {
            const double leastKm = cellBoundKm(edgesOf(open.level, open.cell), latitude, longitude);
            if (leastKm > open.boundKm) {
                if (leastKm <= bestKm) push({leastKm, open.level, open.cell, Stage::Least});
                continue;
            }
        }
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
            const double boundKm = latitudeBoundKm(edgesOf(open.level - 1, quarter), latitude);
            if (boundKm <= bestKm) push({boundKm, open.level - 1, quarter, Stage::ByLatitude});
        }
    }
    if (work) {
        work->cells += done.cells;
        work->distances += done.distances;
    }
    return points_[best].item;
}

}  // namespace kolmar::navdata
