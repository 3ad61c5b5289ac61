// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/form.h"

#include <chrono>
#include <utility>

#include "app/original_files.h"
#include "navdata/navigation_database.h"
#include "xplane/original_navaid_file.h"
#include "navdata/work_table.h"
#include "platform/error.h"
#include "platform/file_copy.h"
#include "platform/ini_file.h"
#include "platform/paths.h"
#include "xplane/xp11/left_out_report.h"
#include "xplane/xp11/output_layout.h"

namespace kolmar::app {

namespace {

// Settings defaults: the root folders of Flight Simulator 9 and of X-Plane.
constexpr std::string_view kDefaultFsRoot = "c:\\program files\\microsoft games\\Flight Simulator 9\\";
constexpr std::string_view kDefaultXPlaneRoot = "c:\\x-plane";

// Prompt text of the folder chooser while the database folder is asked for
// ("Zadej cestu na databázi Wilco", Windows-1250).
constexpr std::string_view kDatabasePromptText = "Zadej cestu na datab\xE1zi Wilco";

bool endsWithSeparator(std::string_view text) {
    return !text.empty() && (text.back() == '\\' || text.back() == platform::pathSeparator());
}

// A folder text with one separator at its end.
std::string withSeparator(std::string text) {
    if (!endsWithSeparator(text)) text += platform::pathSeparator();
    return text;
}

// The Windows-style sub-folder text in the platform's spelling.
std::string subFolder(std::string_view windowsText) {
    std::string text(windowsText);
    for (char& c : text)
        if (c == '\\') c = platform::pathSeparator();
    return text;
}

// The folder of `file` for a folder the user confirmed: the folder itself when it holds the
// file, else its sub-folder `windowsSubFolder` when that holds it (X-Plane's own folder for
// its default data, the add-on's folder for its database); otherwise the folder itself.
std::string folderHolding(const std::string& folder, std::string_view file, std::string_view windowsSubFolder) {
    if (platform::fileExists(folder + std::string(file))) return folder;
    const std::string below = withSeparator(platform::resolvePath(folder + subFolder(windowsSubFolder)));
    return platform::fileExists(below + std::string(file)) ? below : folder;
}

}  // namespace

TForm1::TForm1(FormHost host, std::string home) : host_(std::move(host)), home_(std::move(home)) {
    state.progress = this;
    auto login = host_.login;
    state.db.ND.setLoginPrompt([login](const std::string& connectionName) -> std::optional<jet::Login> {
        if (login) return login(connectionName);
        return jet::Login{};
    });
}

void TForm1::FormShow() {
    controls.Button2Enabled = false;
    state.ExeDir = home_.empty() ? platform::executableDir() : home_;
    settingsFolders_ = platform::chooseSettingsFolders(state.ExeDir, home_);
    state.DataDir = settingsFolders_.dataFolder;

    const std::string settings = platform::nativePath(settingsFolders_.settingsFile());
    const std::string nd = platform::pathFromUtf8(platform::readIniString(settings, "Main", "CestaND", kDefaultFsRoot));
    const std::string xp = platform::pathFromUtf8(platform::readIniString(settings, "Main", "CestaXP", kDefaultXPlaneRoot));

    state.NdPath = withSeparator(platform::resolvePath(withSeparator(nd) + subFolder("feelthere\\nd\\")));
    state.XpPath = withSeparator(platform::resolvePath(withSeparator(xp) + subFolder("resources\\default data\\")));

    NdFound = platform::fileExists(state.NdPath + "nd.mdb");
    XpFound = platform::fileExists(state.XpPath + "earth_nav.dat");
    if (!NdFound || !XpFound) folderProposals = findFolderProposals(settings);

    if (!XpFound) {
        showXPlanePrompt();
    } else if (!NdFound) {
        showDatabasePrompt();
    } else {
        controls.Button2Enabled = true;
        controls.Label1 = state.NdPath;
        controls.Label2 = state.XpPath;
        showLayout();
    }
}

void TForm1::showXPlanePrompt() {
    controls.Button2Enabled = false;
    AskingForDatabase = false;
    controls.dirText = folderProposals.xplane.empty() ? state.XpPath : folderProposals.xplane;
    controls.dirBrowsePrompt.clear();
    controls.dirVisible = true;
    controls.dirbVisible = true;
}

void TForm1::showDatabasePrompt() {
    controls.Button2Enabled = false;
    AskingForDatabase = true;
    controls.dirText = folderProposals.database.empty() ? state.NdPath : folderProposals.database;
    controls.dirBrowsePrompt = std::string(kDatabasePromptText);
    controls.dirVisible = true;
    controls.dirbVisible = true;
}

void TForm1::dirbClick() {
    // The folder that holds the file, or the folder above it that the settings name.
    const std::string folder = withSeparator(platform::resolvePath(withSeparator(controls.dirText)));
    if (AskingForDatabase) {
        state.NdPath = folderHolding(folder, "nd.mdb", "nd\\");
        NdFound = platform::fileExists(state.NdPath + "nd.mdb");
    } else {
        state.XpPath = folderHolding(folder, "earth_nav.dat", "resources\\default data\\");
        XpFound = platform::fileExists(state.XpPath + "earth_nav.dat");
        if (XpFound && !NdFound) showDatabasePrompt();
    }
    if (NdFound && XpFound) {
        controls.dirVisible = false;
        controls.dirbVisible = false;
        becomeReady();
        platform::setCurrentDirectory(state.ExeDir);
    }
}

void TForm1::becomeReady() {
    controls.Button2Enabled = true;
    controls.Label1 = state.NdPath;
    controls.Label2 = state.XpPath;
    showLayout();
}

void TForm1::showLayout() {
    try {
        const xp11::OutputLayout layout = xp11::chooseLayout(layoutRequest, state.XpPath);
        controls.layout = layout;
        if (layout.classic())
            controls.layoutLabel =
                "X-Plane 8 to 10 (navaids 810, fixes 600, airways 640) into " + platform::pathText(layout.folder);
        else
            controls.layoutLabel = "X-Plane 11 and 12 (navaids " + std::to_string(layout.navVersion) +
                                   ", fixes 1101, airways 1100) into " + platform::pathText(layout.folder);
    } catch (const Error& error) {
        controls.layout.reset();
        controls.layoutLabel = error.what();
    }
}

std::string TForm1::unresolvedSummary() const {
    if (!layoutRun_ || !layoutRun_->complete) return {};
    return xp11::leftOutSummary(layoutRun_->unresolved) + " (see " + leftOutReport() + ")";
}

// The report lies beside the kept copy of the navaid file: in the folder of originals of the
// Custom Data folder written into.
std::string TForm1::leftOutReport() const {
    const std::string originals = xplane::originalsFolder(state, layoutRun_->layout.folder);
    return xp11::leftOutReportPath(originals);
}

// Chooses the layouts of the run; for X-Plane 11 and 12 makes the Custom Data folder, picks
// the old navaid file and loads X-Plane's default data for the regions.
void TForm1::prepareLayout() {
    layoutRun_.reset();
    const xp11::OutputLayout layout = xp11::chooseLayout(layoutRequest, state.XpPath);
    if (layout.classic()) return;
    xp11::makeFolder(layout.folder);
    auto run = std::make_unique<xp11::LayoutRun>();
    run->layout = layout;
    run->oldNavaidFile = xp11::oldNavaidFile(layout, state.XpPath);
    xp11::startLoadingDefaultData(*run, state.XpPath);
    layoutRun_ = std::move(run);
}

void TForm1::timed(const char* name, const std::function<void()>& step) {
    const auto start = std::chrono::steady_clock::now();
    step();
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    stepTimes_.push_back({name, elapsed.count()});
}

void TForm1::Button2Click() {
    if (running_) return;  // Start does nothing while a run is in progress.
    running_ = true;
    struct RunEnd {
        bool& running;
        ~RunEnd() { running = false; }
    } runEnd{running_};

    stepTimes_.clear();
    // A run starts from nothing an earlier one left: the connection and row sets are opened
    // anew, the working tables are empty, and the warnings are this run's alone.
    releaseRunObjects();
    state.emptyForRun();
    // A run that fails leaves the form as start-up left it, so that Start works again once the
    // cause is mended; its warnings and the files it wrote stay for the front end to show.
    struct FailedRunEnd {
        TForm1& form;
        bool done = false;
        ~FailedRunEnd() {
            if (!done) form.endFailedRun();
        }
    } failedRunEnd{*this};
    // Once table keys is created, the run ends (done or failed) with it written into nd.mdb.
    bool keysCreated = false;
    try {
        convert(keysCreated);
    } catch (const std::exception& error) {
        if (!keysCreated) throw;
        try {
            writeKeys();
        } catch (const std::exception& writing) {
            // The same damage of nd.mdb, found by the run and by the writing, is told once.
            if (std::string(writing.what()) == error.what()) throw;
            throw Error(std::string(error.what()) + " " + writing.what());
        }
        throw;
    }
    if (keysCreated) writeKeys();
    failedRunEnd.done = true;

    if (host_.close) host_.close();
}

void TForm1::releaseRunObjects() {
    // A loading of X-Plane's default data still going on is waited for as the run goes.
    layoutRun_.reset();
    state.db.close();
    controls.Panel3Visible = false;
    controls.Label3.clear();
    controls.gaugeMinimum = controls.gaugeMaximum = controls.gaugeProgress = 0;
}

void TForm1::endFailedRun() noexcept {
    try {
        releaseRunObjects();
        state.emptyWorkTables();
        if (NdFound && XpFound) becomeReady();
    } catch (...) {
        // The front end shows the run's own error; a failure of this clean-up (memory) must
        // not take its place.
    }
}

void TForm1::writeKeys() {
    if (state.db.ND.keepsCreatedTables()) {
        // Table keys stays in the working store (a Jet 3 file, or the database kept as it is):
        // nothing is written, and the timings name no writing.
        state.db.ND.writeCreatedTables();
        return;
    }
    // A writing that put the changed file in place says what it could not do, also when a
    // later writing fails.
    struct Warnings {
        navdata::ConversionState& state;
        ~Warnings() {
            for (const std::string& warning : state.db.ND.writingWarnings()) state.dataWarnings.push_back(warning);
        }
    } warnings{state};
    timed("keys written into nd.mdb", [&] { state.db.ND.writeCreatedTables(); });
    // The writing went on beside the passes since the airways; its own duration.
    if (const double beside = state.db.ND.writingSeconds(); beside > 0)
        stepTimes_.push_back({"writing of keys beside the passes", beside, true});
}

void TForm1::convert(bool& keysCreated) {
    navdata::NavigationDatabase& db = state.db;
    timed("connect and prepare", [&] {
        db.ND.setConnectionString(navdata::connectionText(state.NdPath));
        db.ND.setKeepFileUnchanged(keepDatabase);
        db.ND.open();
        db.configq.open();
        try {
            db.crd.execute();
        } catch (...) {
            // The table does not exist the first time; any failure here is ignored, and a
            // table that stays makes the creation below fail.
        }
        db.crm.execute();
        keysCreated = true;
        if (db.ND.keepsCreatedTables() && !keepDatabase)
            state.warnings.push_back("Table keys was not written into " + platform::pathText(state.NdPath) +
                                     "nd.mdb: only Jet 4 files are changed, and this one is Jet 3.");
        db.keys.open();
        db.Nav.open();
        db.ilsq.open();
        prepareLayout();
    });

    timed("copy of earth_nav.dat", [&] { keepOriginalFiles(state, layoutRun_.get()); });

    runPasses();
}

void TForm1::showPass(std::string_view caption, int maximum) {
    controls.Panel3Visible = true;
    controls.Label3 = std::string(caption);
    controls.gaugeMinimum = 0;
    controls.gaugeMaximum = maximum;
    controls.gaugeProgress = 0;
}

void TForm1::advance() {
    if (controls.gaugeProgress < controls.gaugeMaximum) ++controls.gaugeProgress;
}

void TForm1::pumpMessages() {
    if (host_.pumpMessages) host_.pumpMessages();
}

void TForm1::hidePanel() { controls.Panel3Visible = false; }

}  // namespace kolmar::app
