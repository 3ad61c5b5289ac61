// SPDX-License-Identifier: GPL-3.0-or-later
// kolmar-worldgen: writes a world-scale navigation data cycle for benchmarks, laid out as the
// conversion finds it:
//
//   OUTDIR/fs9/feelthere/nd/nd.mdb                       the FS Wilco database
//   OUTDIR/x-plane/resources/default data/earth_nav.dat   X-Plane's navaid file
//   OUTDIR/kolmar.ini                                    CestaND and CestaXP for these two
//   OUTDIR/x-plane11/Resources/default data/             X-Plane 11 default data of the world
//   OUTDIR/xp11/kolmar.ini                               CestaND and CestaXP for the X-Plane 11 run
//
// The same seed and size give the same files.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "bench/world.h"
#include "platform/error.h"

namespace {

const char* const kUsage =
    "Usage: kolmar-worldgen [--seed N] [--size F] OUTDIR\n"
    "Writes a world-scale FS Wilco database and X-Plane navaid file below OUTDIR, with a\n"
    "kolmar.ini that names them; size 1 (the default) has about 150 000 waypoints, 100 000\n"
    "airway legs, 15 000 navaids and 4 000 ILSes, size F F times as many. Seed 1 by default.\n";

bool parseNumber(const std::string& text, unsigned long long& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    value = std::strtoull(text.c_str(), &end, 10);
    return *end == '\0';
}

}  // namespace

int main(int argc, char** argv) {
    kolmar::bench::WorldOptions options;
    std::filesystem::path out;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        unsigned long long value = 0;
        if ((argument == "--seed" || argument == "--size") && i + 1 < argc && parseNumber(argv[i + 1], value)) {
            if (argument == "--seed") {
                options.seed = value;
            } else {
                if (value < 1 || value > 64) {
                    std::cerr << "kolmar-worldgen: the size is a factor from 1 to 64\n";
                    return 2;
                }
                options.size = static_cast<int>(value);
            }
            ++i;
        } else if (argument == "--help" || argument == "-h") {
            std::cout << kUsage;
            return 0;
        } else if (out.empty() && !argument.empty() && argument[0] != '-') {
            out = argument;
        } else {
            std::cerr << kUsage;
            return 2;
        }
    }
    if (out.empty()) {
        std::cerr << kUsage;
        return 2;
    }

    try {
        out = std::filesystem::absolute(out);
        const std::filesystem::path ndFolder = out / "fs9" / "feelthere" / "nd";
        const std::filesystem::path xpFolder = out / "x-plane" / "resources" / "default data";
        std::filesystem::create_directories(ndFolder);
        std::filesystem::create_directories(xpFolder);

        const kolmar::bench::World world = kolmar::bench::generateWorld(options);
        kolmar::bench::writeDatabase(world, ndFolder / "nd.mdb");
        kolmar::bench::writeNavaidFile(world, xpFolder / "earth_nav.dat");

        // The same world for X-Plane 11: its default data, and a program folder of its own whose
        // kolmar.ini names it.
        const std::filesystem::path xp11Folder = out / "x-plane11" / "Resources" / "default data";
        std::filesystem::create_directories(xp11Folder);
        std::filesystem::create_directories(out / "xp11");
        kolmar::bench::writeXPlane11DefaultData(world, xp11Folder);

        for (const auto& [home, xplane] : {std::pair{out, out / "x-plane"}, std::pair{out / "xp11", out / "x-plane11"}}) {
            std::ofstream ini(home / "kolmar.ini", std::ios::binary | std::ios::trunc);
            ini << "[Main]\r\nCestaND=" << (out / "fs9").string() << "\r\nCestaXP=" << xplane.string() << "\r\n";
            ini.close();
            if (!ini) throw kolmar::Error("Cannot write " + (home / "kolmar.ini").string());
        }

        std::cout << "waypoints " << world.waypoints.size() << ", airways " << world.airways.size()
                  << ", airway legs " << world.legs.size() << ", navaids " << world.navaids.size()
                  << ", airports " << world.airports.size() << ", runways " << world.runways.size() << ", ILSes "
                  << world.ilses.size() << ", navaid file lines " << world.navaidFileLines.size() << "\n";
    } catch (const std::exception& error) {
        std::cerr << "kolmar-worldgen: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
