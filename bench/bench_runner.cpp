// SPDX-License-Identifier: GPL-3.0-or-later
// kolmar-bench: times the conversion of generated world-scale data against mdb-export of the
// same eight tables, on one core and on all cores, and a run through the window against the
// headless one.
//
// For each size factor the world is generated afresh (it is a function of seed and size), a
// first run is checked against the reference sums of its three output files (or, for a size
// without stored sums, becomes the reference). Then the timed rounds go over the sizes in turn;
// in each round and at each size, first pinned to one CPU (the affinity of the child process
// set before it starts the program, so that its threads share that CPU) and then on all the
// CPUs the bench may use, mdb-export, the classic conversion, the conversion in the X-Plane
// 11/12 layouts and the classic one with nd.mdb kept run one after the other, each timed as a
// whole process: wall time by the steady clock, peak memory from wait4(). The runs of one
// round form pairs (conversion / mdb-export, X-Plane 11/12 / classic), whose ratios are taken
// pair by pair, so that a machine whose speed drifts slows both halves of a pair alike; the
// summary gives the median and range of those ratios. Every timed run's output is checked again.

#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char* const kUsage =
    "Usage: kolmar-bench --cli KOLMAR_CLI --worldgen KOLMAR_WORLDGEN --work DIR [options]\n"
    "  --window PROGRAM    kolmar-bench-window, to time a run through the window as well\n"
    "  --reference DIR     folder of the reference sums (conversion-seedS-sizeF.sha256)\n"
    "  --runs N            timed runs of each program per size (default 5)\n"
    "  --sizes LIST        size factors, separated by commas (default 1,2,4)\n"
    "  --seed N            seed of the generated world (default 1)\n"
    "  --mdb-export PATH   mdb-export (default: mdb-export on the PATH)\n"
    "  --cpu N             the CPU of the runs on one core (default: the first this process may use)\n";

const std::vector<std::string> kTables = {"config",   "Waypoints", "Airways", "AirwayLegs",
                                          "Navaids",  "Airports",  "Runways", "ILSes"};
const std::vector<std::string> kOutputs = {"earth_fix.dat", "earth_awy.dat", "earth_nav.dat"};

struct Settings {
    std::string cli, worldgen, window, mdbExport = "mdb-export";
    fs::path work, reference;
    int runs = 5;
    std::vector<int> sizes = {1, 2, 4};
    unsigned long long seed = 1;
    int cpu = -1;  // -1: the first CPU of the affinity of this process
};

[[noreturn]] void fail(const std::string& message) {
    std::cerr << "kolmar-bench: " << message << "\n";
    std::exit(1);
}

struct Process {
    int status = -1;     // exit status, or -1 when killed by a signal
    double seconds = 0;  // wall time from the start to the end of the process
    long peakKb = 0;     // ru_maxrss of the process
};

// The CPUs this process may run on, in increasing order.
std::vector<int> allowedCpus() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) != 0)
        fail(std::string("cannot read the CPU affinity of the bench: ") + std::strerror(errno));
    std::vector<int> cpus;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &set)) cpus.push_back(cpu);
    return cpus;
}

// Runs a program with its standard output and error sent to files ("" for /dev/null), and
// waits for it. With `cpu` not negative the program and all its threads run on that CPU alone.
Process runProcess(const std::vector<std::string>& arguments, const fs::path& out, const fs::path& err,
                   int cpu = -1) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const std::string outName = out.empty() ? "/dev/null" : out.string();
    const std::string errName = err.empty() ? "/dev/null" : err.string();

    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid < 0) fail(std::string("cannot start a process: ") + std::strerror(errno));
    if (pid == 0) {
        const int outFd = ::open(outName.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int errFd = ::open(errName.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int inFd = ::open("/dev/null", O_RDONLY);
        if (outFd < 0 || errFd < 0 || inFd < 0) ::_exit(126);
        ::dup2(inFd, 0);
        ::dup2(outFd, 1);
        ::dup2(errFd, 2);
        if (cpu >= 0) {
            cpu_set_t set;
            CPU_ZERO(&set);
            CPU_SET(cpu, &set);
            if (::sched_setaffinity(0, sizeof set, &set) != 0) {
                const std::string message = "cannot pin the process to CPU " + std::to_string(cpu) + ": " +
                                            std::strerror(errno) + "\n";
                [[maybe_unused]] const ssize_t written = ::write(2, message.data(), message.size());
                ::_exit(125);
            }
        }
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    struct rusage usage {};
    if (::wait4(pid, &status, 0, &usage) != pid) fail("lost a child process");
    const auto end = std::chrono::steady_clock::now();
    Process result;
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.seconds = std::chrono::duration<double>(end - start).count();
    result.peakKb = usage.ru_maxrss;
    return result;
}

std::string readText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::string fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// The ratios of pairs of runs: their median and range.
struct Ratios {
    double median = 0, low = 0, high = 0;
    bool measured = false;

    // "2.08 x (1.95-2.21)", or "-" with no pairs.
    std::string text() const {
        if (!measured) return "-";
        return fixed(median, 2) + " x (" + fixed(low, 2) + "-" + fixed(high, 2) + ")";
    }
};

// The ratios of the i-th value of `over` to the i-th of `under`, pair by pair.
Ratios pairedRatios(const std::vector<double>& over, const std::vector<double>& under) {
    std::vector<double> ratios;
    for (std::size_t i = 0; i < over.size() && i < under.size(); ++i)
        if (under[i] > 0) ratios.push_back(over[i] / under[i]);
    Ratios result;
    if (ratios.empty()) return result;
    result.measured = true;
    result.median = median(ratios);
    result.low = *std::min_element(ratios.begin(), ratios.end());
    result.high = *std::max_element(ratios.begin(), ratios.end());
    return result;
}

double toMegabytes(long kilobytes) { return static_cast<double>(kilobytes) * 1024 / 1e6; }

std::string megabytes(long kilobytes) { return fixed(toMegabytes(kilobytes), 1) + " MB"; }

// File name -> SHA-256, from sha256sum's output or a stored sums file.
using Sums = std::map<std::string, std::string>;

Sums parseSums(const std::string& text) {
    Sums sums;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        const std::size_t gap = line.find("  ");
        if (gap == std::string::npos) continue;
        sums[fs::path(line.substr(gap + 2)).filename().string()] = line.substr(0, gap);
    }
    return sums;
}

Sums sumsOf(const std::vector<fs::path>& files, const fs::path& scratch) {
    std::vector<std::string> arguments = {"sha256sum"};
    for (const fs::path& file : files) arguments.push_back(file.string());
    if (runProcess(arguments, scratch / "sums", scratch / "sums.err").status != 0)
        fail("sha256sum failed: " + readText(scratch / "sums.err"));
    return parseSums(readText(scratch / "sums"));
}

// "Time of STEP: SECONDS s" lines of kolmar-cli --timings and kolmar-bench-window.
std::vector<std::pair<std::string, double>> parseStepTimes(const std::string& text) {
    std::vector<std::pair<std::string, double>> steps;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("Time of ", 0) != 0) continue;
        const std::size_t colon = line.rfind(": ");
        if (colon == std::string::npos) continue;
        std::string number = line.substr(colon + 2);
        std::replace(number.begin(), number.end(), ',', '.');
        steps.push_back({line.substr(8, colon - 8), std::strtod(number.c_str(), nullptr)});
    }
    return steps;
}

// The generated world of one size and the folder it is converted in.
struct World {
    int size = 1;
    fs::path home;                    // holds kolmar.ini; receives earth_nav.ori
    fs::path database;                // nd.mdb
    fs::path xplane;                  // the X-Plane data folder
    fs::path existingNavaids;         // the navaid file as generated, restored before each run
    fs::path xp11Home;                // kolmar.ini naming X-Plane 11 default data of the world
    fs::path xp11Output;              // X-Plane 11's Custom Data, where that run writes
    std::string summary;
};

World generate(const Settings& settings, int size) {
    World world;
    world.size = size;
    world.home = settings.work / ("world-seed" + std::to_string(settings.seed) + "-size" + std::to_string(size));
    world.database = world.home / "fs9" / "feelthere" / "nd" / "nd.mdb";
    world.xplane = world.home / "x-plane" / "resources" / "default data";
    world.existingNavaids = world.home / "earth_nav.generated";
    world.xp11Home = world.home / "xp11";
    world.xp11Output = world.home / "x-plane11" / "Custom Data";
    fs::remove_all(world.home);
    fs::create_directories(world.home);
    const Process made = runProcess({settings.worldgen, "--seed", std::to_string(settings.seed), "--size",
                                     std::to_string(size), world.home.string()},
                                    world.home / "worldgen.out", world.home / "worldgen.err");
    if (made.status != 0) fail("the world generator failed: " + readText(world.home / "worldgen.err"));
    world.summary = readText(world.home / "worldgen.out");
    while (!world.summary.empty() && world.summary.back() == '\n') world.summary.pop_back();
    fs::copy_file(world.xplane / "earth_nav.dat", world.existingNavaids);
    return world;
}

// Puts the folders back as the generator left them: the existing navaid file in place, no
// output of an earlier run.
void restore(const World& world) {
    for (const std::string& name : kOutputs) fs::remove(world.xplane / name);
    fs::remove(world.home / "earth_nav.ori");
    fs::copy_file(world.existingNavaids, world.xplane / "earth_nav.dat");
    for (const std::string& name : kOutputs) fs::remove(world.xp11Output / name);
    fs::remove(world.xp11Home / "earth_nav.ori");
}

struct Timing {
    std::vector<double> seconds;
    std::vector<long> peakKb;
    std::map<std::string, std::vector<double>> steps;
    std::vector<std::string> stepOrder;

    void add(const Process& process) {
        seconds.push_back(process.seconds);
        peakKb.push_back(process.peakKb);
    }
    void addSteps(const std::vector<std::pair<std::string, double>>& parsed) {
        for (const auto& [name, value] : parsed) {
            if (!steps.count(name)) stepOrder.push_back(name);
            steps[name].push_back(value);
        }
    }
    double medianSeconds() const { return median(seconds); }
    long largestPeak() const { return peakKb.empty() ? 0 : *std::max_element(peakKb.begin(), peakKb.end()); }
    double medianStep(const std::string& name) const {
        auto found = steps.find(name);
        return found == steps.end() ? 0 : median(found->second);
    }
    // The median of a step as printed, "-" where the runs had no such step.
    std::string stepText(const std::string& name) const {
        return steps.count(name) ? fixed(medianStep(name), 3) + " s" : "-";
    }
};

// The steps of two runs in their order: those of `first`, and each step only `second` has
// after the step that comes before it there.
std::vector<std::string> unionOfSteps(const std::vector<std::string>& first, const std::vector<std::string>& second) {
    std::vector<std::string> all = first;
    auto after = all.begin();
    for (const std::string& step : second) {
        auto found = std::find(all.begin(), all.end(), step);
        if (found == all.end()) found = all.insert(after, step);
        after = found + 1;
    }
    return all;
}

// Where a case runs: pinned to one CPU, or on every CPU the bench may use.
struct Cores {
    std::string name;  // "one core (CPU 3)", "all cores (15)"
    int cpu = -1;      // the one CPU, or -1 for all
};

class Bench {
public:
    explicit Bench(Settings settings) : settings_(std::move(settings)) {}

    int run() {
        fs::create_directories(settings_.work);
        scratch_ = settings_.work / "scratch";
        fs::create_directories(scratch_);
        chooseCores();
        std::cout << "Benchmark of the conversion, seed " << settings_.seed << ", " << settings_.runs
                  << " rounds, each with one run of every program per size on " << cores_[0].name << " and on "
                  << cores_[1].name << "\n(ratios are taken pair by pair within a round: median (lowest-highest);"
                  << " peak memory is the largest of the runs)\n";
        std::vector<Prepared> worlds;
        for (int size : settings_.sizes) worlds.push_back(prepareSize(size));
        measureSizes(worlds);
        printSummary();
        return 0;
    }

private:
    // The timed runs of one size on one set of cores; the i-th value of each belongs to round i.
    struct Case {
        Timing classic, mdbExport, xp11, kept;
    };
    struct SizeResult {
        int size;
        Case cases[2];  // on one core, on all cores
        Timing window;  // at the first size, on all cores
    };

    void chooseCores() {
        const std::vector<int> cpus = allowedCpus();
        if (cpus.empty()) fail("the bench may run on no CPU");
        int cpu = settings_.cpu < 0 ? cpus.front() : settings_.cpu;
        if (std::find(cpus.begin(), cpus.end(), cpu) == cpus.end())
            fail("CPU " + std::to_string(cpu) + " is not one the bench may run on (--cpu)");
        cores_[0] = {"one core (CPU " + std::to_string(cpu) + ")", cpu};
        cores_[1] = {"all cores (" + std::to_string(cpus.size()) + ")", -1};
    }

    // The ways a conversion is timed: the classic layouts, the same with nd.mdb left unchanged
    // (table keys in memory only), the X-Plane 11/12 layouts.
    enum class Run { Classic, KeepingDatabase, Xp11 };

    // Converts once and checks the three files against the sums expected of this world.
    Process convert(const World& world, const Sums& expected, const std::string& what, Timing* timing,
                    Run run = Run::Classic, int cpu = -1) {
        restore(world);
        const bool xp11 = run == Run::Xp11;
        const fs::path err = scratch_ / "cli.err";
        std::vector<std::string> command{settings_.cli, "--home", (xp11 ? world.xp11Home : world.home).string(), "-q",
                                         "--timings"};
        if (run == Run::KeepingDatabase) command.push_back("--keep-database");
        const Process process = runProcess(command, "", err, cpu);
        if (process.status != 0) fail("the conversion failed (" + what + "):\n" + readText(err));
        check(world, expected, what, xp11 ? world.xp11Output : world.xplane);
        if (timing) {
            timing->add(process);
            timing->addSteps(parseStepTimes(readText(err)));
        }
        return process;
    }

    void check(const World& world, const Sums& expected, const std::string& what, const fs::path& folder) {
        std::vector<fs::path> files;
        for (const std::string& name : kOutputs) files.push_back(folder / name);
        const Sums actual = sumsOf(files, scratch_);
        for (const std::string& name : kOutputs) {
            auto want = expected.find(name);
            auto got = actual.find(name);
            if (want == expected.end() || got == actual.end() || want->second != got->second)
                fail(name + " of the " + what + " at size " + std::to_string(world.size) +
                     " differs from the reference run: the output is no longer the same (the files are in " +
                     folder.string() + ")");
        }
    }

    Sums referenceSums(const World& world) {
        const std::string stem = "seed" + std::to_string(settings_.seed) + "-size" + std::to_string(world.size);
        const fs::path conversion = settings_.reference / ("conversion-" + stem + ".sha256");
        const fs::path inputs = settings_.reference / ("world-" + stem + ".sha256");
        if (!settings_.reference.empty() && fs::exists(inputs)) {
            Sums want = parseSums(readText(inputs));
            Sums got = sumsOf({world.database, world.existingNavaids}, scratch_);
            if (want["nd.mdb"] != got["nd.mdb"] || want["earth_nav.dat"] != got["earth_nav.generated"])
                std::cout << "  note: the generated world differs from the reference world of " << inputs.string()
                          << " (generator or database writer changed); the output check below decides\n";
        }
        if (!settings_.reference.empty() && fs::exists(conversion)) {
            std::cout << "  reference: " << conversion.string() << "\n";
            return parseSums(readText(conversion));
        }
        // No stored sums: the first run is the reference of the others.
        std::cout << "  reference: the first run at this size\n";
        restore(world);
        const Process first = runProcess({settings_.cli, "--home", world.home.string(), "-q"}, "", scratch_ / "cli.err");
        if (first.status != 0) fail("the conversion failed (reference run):\n" + readText(scratch_ / "cli.err"));
        std::vector<fs::path> files;
        for (const std::string& name : kOutputs) files.push_back(world.xplane / name);
        return sumsOf(files, scratch_);
    }

    // mdb-export of each of the eight tables, one process after another, timed as one.
    Process exportTables(const World& world, int cpu = -1) {
        Process all;
        all.status = 0;
        for (const std::string& table : kTables) {
            const Process one = runProcess({settings_.mdbExport, world.database.string(), table}, "", scratch_ / "mdb.err", cpu);
            if (one.status != 0) fail("mdb-export of table " + table + " failed:\n" + readText(scratch_ / "mdb.err"));
            all.seconds += one.seconds;
            all.peakKb = std::max(all.peakKb, one.peakKb);
        }
        return all;
    }

    Process windowRun(const World& world, const Sums& expected, Timing& timing) {
        restore(world);
        const fs::path err = scratch_ / "window.err";
        const Process process = runProcess({settings_.window, world.home.string()}, "", err);
        if (process.status != 0) fail("the window run failed:\n" + readText(err));
        check(world, expected, "window run", world.xplane);
        timing.add(process);
        timing.addSteps(parseStepTimes(readText(err)));
        return process;
    }

    struct Prepared {
        World world;
        Sums expected;
        Sums expectedXp11;  // of the first conversion for X-Plane 11 at this size
    };

    Prepared prepareSize(int size) {
        std::cout << "\nSize " << size << ": generating the world...\n" << std::flush;
        Prepared prepared{generate(settings_, size), {}, {}};
        std::cout << "  " << prepared.world.summary << "\n";
        prepared.expected = referenceSums(prepared.world);
        // One untimed run checks the output and brings the files into the page cache.
        convert(prepared.world, prepared.expected, "first run", nullptr);
        restore(prepared.world);
        const Process first = runProcess({settings_.cli, "--home", prepared.world.xp11Home.string(), "-q"}, "",
                                         scratch_ / "cli.err");
        if (first.status != 0) fail("the conversion for X-Plane 11 failed:\n" + readText(scratch_ / "cli.err"));
        std::vector<fs::path> files;
        for (const std::string& name : kOutputs) files.push_back(prepared.world.xp11Output / name);
        prepared.expectedXp11 = sumsOf(files, scratch_);
        exportTables(prepared.world);
        return prepared;
    }

    // The timed runs go round the sizes in turn, and at each size over one core and all cores,
    // mdb-export, the classic conversion, the one in the X-Plane 11/12 layouts and the one
    // keeping nd.mdb taking turns, so that a machine whose speed drifts slows every size and
    // every program alike, and the ratios of the pairs of a round hold.
    void measureSizes(const std::vector<Prepared>& worlds) {
        for (const Prepared& prepared : worlds) results_.push_back(SizeResult{prepared.world.size, {}, {}});
        const bool withWindow = !settings_.window.empty();
        std::cout << "\nTimed runs: " << settings_.runs << " rounds over the sizes...\n" << std::flush;
        for (int i = 0; i < settings_.runs; ++i) {
            for (std::size_t k = 0; k < worlds.size(); ++k) {
                const Prepared& prepared = worlds[k];
                SizeResult& result = results_[k];
                for (int c = 0; c < 2; ++c) {
                    const int cpu = cores_[c].cpu;
                    Case& timed = result.cases[c];
                    timed.mdbExport.add(exportTables(prepared.world, cpu));
                    convert(prepared.world, prepared.expected, "conversion", &timed.classic, Run::Classic, cpu);
                    convert(prepared.world, prepared.expectedXp11, "conversion for X-Plane 11", &timed.xp11,
                            Run::Xp11, cpu);
                    convert(prepared.world, prepared.expected, "conversion keeping nd.mdb", &timed.kept,
                            Run::KeepingDatabase, cpu);
                }
                if (withWindow && k == 0) windowRun(prepared.world, prepared.expected, result.window);
            }
        }
        for (std::size_t k = 0; k < worlds.size(); ++k) {
            std::cout << "\nSize " << results_[k].size << ":\n";
            printSize(results_[k], withWindow && k == 0);
        }
    }

    static std::string column(const std::string& text, std::size_t wide) {
        return text + std::string(text.size() < wide ? wide - text.size() : 1, ' ');
    }

    static std::string timeAndPeak(const Timing& timing) {
        return fixed(timing.medianSeconds(), 3) + " s, peak " + megabytes(timing.largestPeak());
    }

    // One line of the table of a size: what, then its figure on one core and on all cores.
    void row(const std::string& what, const std::string& oneCore, const std::string& allCores) {
        std::cout << "  " << column(what, 34) << column(oneCore, 30) << allCores << "\n";
    }

    void printSize(const SizeResult& r, bool withWindow) {
        const Case& one = r.cases[0];
        const Case& all = r.cases[1];
        std::cout << "  output: identical to the reference in every run\n";
        row("", cores_[0].name, cores_[1].name);
        row("mdb-export of 8 tables", timeAndPeak(one.mdbExport), timeAndPeak(all.mdbExport));
        row("classic conversion", timeAndPeak(one.classic), timeAndPeak(all.classic));
        row("  / mdb-export", pairedRatios(one.classic.seconds, one.mdbExport.seconds).text(),
            pairedRatios(all.classic.seconds, all.mdbExport.seconds).text());
        row("X-Plane 11/12 layouts", timeAndPeak(one.xp11), timeAndPeak(all.xp11));
        row("  / classic", pairedRatios(one.xp11.seconds, one.classic.seconds).text(),
            pairedRatios(all.xp11.seconds, all.classic.seconds).text());
        row("classic, nd.mdb kept", timeAndPeak(one.kept), timeAndPeak(all.kept));
        row("  / mdb-export", pairedRatios(one.kept.seconds, one.mdbExport.seconds).text(),
            pairedRatios(all.kept.seconds, all.mdbExport.seconds).text());
        std::cout << "  (X-Plane 11/12: its layouts into Custom Data; nd.mdb kept: --keep-database, the table keys"
                     " held in memory only)\n";

        const std::vector<std::string> steps = unionOfSteps(one.classic.stepOrder, one.xp11.stepOrder);
        std::size_t width = 0;
        for (const std::string& step : steps) width = std::max(width, step.size());
        std::cout << "  " << column("steps (medians)", width + 4) << column("classic", 10) << column("XP 11/12", 12)
                  << column("classic", 10) << "XP 11/12\n";
        std::cout << "  " << column("", width + 4) << column("one core", 22) << "all cores\n";
        for (const std::string& step : steps)
            std::cout << "    " << column(step, width + 2) << column(one.classic.stepText(step), 10)
                      << column(one.xp11.stepText(step), 12) << column(all.classic.stepText(step), 10)
                      << all.xp11.stepText(step) << "\n";
        if (withWindow) {
            const double headless = all.classic.medianStep("the run");
            const double windowed = r.window.medianStep("the window run");
            std::cout << "  window run (all cores), Start to close " << fixed(windowed, 3) << " s (whole process "
                      << fixed(r.window.medianSeconds(), 3) << " s, peak " << megabytes(r.window.largestPeak())
                      << "); headless run " << fixed(headless, 3) << " s; window / headless "
                      << fixed(windowed / headless, 3) << "\n";
        }
        std::cout << std::flush;
    }

    const SizeResult* resultOfSize(int size) const {
        for (const SizeResult& r : results_)
            if (r.size == size) return &r;
        return nullptr;
    }

    // The largest peak memory of a layout at a size, over one core and all cores.
    static double peakMegabytes(const SizeResult& r, Timing Case::*layout) {
        return toMegabytes(std::max((r.cases[0].*layout).largestPeak(), (r.cases[1].*layout).largestPeak()));
    }

    void printSummary() {
        if (results_.empty()) return;
        const SizeResult* size1 = resultOfSize(1);
        const SizeResult* size4 = resultOfSize(4);
        std::cout << "\nSummary (" << settings_.runs << " rounds; ratios pair by pair: median (lowest-highest))\n";

        std::cout << "  peak memory by size, classic / X-Plane 11/12:";
        for (const SizeResult& r : results_)
            std::cout << "  size " << r.size << " " << fixed(peakMegabytes(r, &Case::classic), 1) << " / "
                      << fixed(peakMegabytes(r, &Case::xp11), 1) << " MB";
        std::cout << "\n";

        // Growth from size 1 to size 4 of each layout on each set of cores, round by round.
        Ratios growth[2][2];  // [cores][classic, X-Plane 11/12]
        if (size1 && size4) {
            for (int c = 0; c < 2; ++c) {
                growth[c][0] = pairedRatios(size4->cases[c].classic.seconds, size1->cases[c].classic.seconds);
                growth[c][1] = pairedRatios(size4->cases[c].xp11.seconds, size1->cases[c].xp11.seconds);
                std::cout << "  time at size 4 / size 1, " << cores_[c].name << ": classic " << growth[c][0].text()
                          << ", X-Plane 11/12 " << growth[c][1].text() << "\n";
            }
            std::cout << "  peak memory at size 4 / size 1: classic "
                      << fixed(peakMegabytes(*size4, &Case::classic) / peakMegabytes(*size1, &Case::classic), 2)
                      << " x, X-Plane 11/12 "
                      << fixed(peakMegabytes(*size4, &Case::xp11) / peakMegabytes(*size1, &Case::xp11), 2) << " x\n";
        } else {
            std::cout << "  growth from size 1 to size 4: not measured (BENCH_SIZES lacks size 1 or 4)\n";
        }

        if (!size1) {
            std::cout << "\nGoals: not judged, they are set at size 1 (BENCH_SIZES lacks it)\n";
            return;
        }
        std::cout << "\nGoals (at size 1, the world; medians of the pairs):\n";
        for (int c = 0; c < 2; ++c) {
            const double limit = c == 0 ? 1.0 : 0.8;
            const Ratios ratio = pairedRatios(size1->cases[c].classic.seconds, size1->cases[c].mdbExport.seconds);
            goal("conversion, keys written, " + cores_[c].name + " <= " + fixed(limit, 1) + " x mdb-export",
                 ratio.text(), ratio.median <= limit);
        }
        for (int c = 0; c < 2; ++c) {
            const Ratios ratio = pairedRatios(size1->cases[c].xp11.seconds, size1->cases[c].classic.seconds);
            goal("X-Plane 11/12, " + cores_[c].name + " <= 1.1 x classic", ratio.text(), ratio.median <= 1.1);
        }
        for (int c = 0; c < 2; ++c) {
            const std::string what = "X-Plane 11/12 growth 1 to 4, " + cores_[c].name + " <= classic's";
            if (!size4) {
                std::cout << "  " << column(what, 66) << "not measured (no size 4)\n";
                continue;
            }
            goal(what, fixed(growth[c][1].median, 2) + " x against " + fixed(growth[c][0].median, 2) + " x",
                 growth[c][1].median <= growth[c][0].median);
        }
        const double classicPeak = peakMegabytes(*size1, &Case::classic);
        goal("peak memory, classic <= 110 MB", fixed(classicPeak, 1) + " MB", classicPeak <= 110);
        const double xp11Peak = peakMegabytes(*size1, &Case::xp11);
        goal("peak memory, X-Plane 11/12 <= 140 MB", fixed(xp11Peak, 1) + " MB", xp11Peak <= 140);
    }

    static void goal(const std::string& what, const std::string& measured, bool met) {
        std::cout << "  " << column(what, 66) << column(measured, 26) << (met ? "met" : "NOT met") << "\n";
    }

    Settings settings_;
    Cores cores_[2];
    fs::path scratch_;
    std::vector<SizeResult> results_;
};

std::optional<std::vector<int>> parseSizes(const std::string& text) {
    std::vector<int> sizes;
    std::istringstream parts(text);
    std::string part;
    while (std::getline(parts, part, ',')) {
        const int size = std::atoi(part.c_str());
        if (size < 1 || size > 64) return std::nullopt;
        sizes.push_back(size);
    }
    if (sizes.empty()) return std::nullopt;
    return sizes;
}

}  // namespace

int main(int argc, char** argv) {
    Settings settings;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--help" || option == "-h") {
            std::cout << kUsage;
            return 0;
        }
        if (i + 1 >= argc) {
            std::cerr << kUsage;
            return 2;
        }
        const std::string value = argv[++i];
        if (option == "--cli") {
            settings.cli = fs::absolute(value).string();
        } else if (option == "--worldgen") {
            settings.worldgen = fs::absolute(value).string();
        } else if (option == "--window") {
            settings.window = value.empty() ? value : fs::absolute(value).string();
        } else if (option == "--mdb-export") {
            settings.mdbExport = value;
        } else if (option == "--work") {
            settings.work = fs::absolute(value);
        } else if (option == "--reference") {
            settings.reference = fs::absolute(value);
        } else if (option == "--runs") {
            settings.runs = std::max(1, std::atoi(value.c_str()));
        } else if (option == "--cpu") {
            settings.cpu = std::atoi(value.c_str());
            if (settings.cpu < 0 || settings.cpu >= CPU_SETSIZE) {
                std::cerr << "kolmar-bench: --cpu takes the number of a CPU\n";
                return 2;
            }
        } else if (option == "--seed") {
            settings.seed = std::strtoull(value.c_str(), nullptr, 10);
        } else if (option == "--sizes") {
            auto sizes = parseSizes(value);
            if (!sizes) {
                std::cerr << "kolmar-bench: --sizes takes factors from 1 to 64 separated by commas\n";
                return 2;
            }
            settings.sizes = *sizes;
        } else {
            std::cerr << kUsage;
            return 2;
        }
    }
    if (settings.cli.empty() || settings.worldgen.empty() || settings.work.empty()) {
        std::cerr << kUsage;
        return 2;
    }
    // The sorts follow the user's locale: the reference sums hold for this one.
    ::setenv("LC_ALL", "C.UTF-8", 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return Bench(std::move(settings)).run();
}
