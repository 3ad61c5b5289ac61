// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window `Form1` without any window system: it owns every database object, working
// table and folder string, and models its controls as plain state that a front end shows.
// Its handlers (FormShow, dirbClick, Button2Click) and passes keep the window's names.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/folder_proposals.h"
#include "navdata/conversion_state.h"
#include "jet/store/database.h"
#include "platform/settings_folders.h"
#include "xplane/xp11/layout_run.h"

namespace kolmar::app {

// The controls of the main window, as state. Texts are in the ANSI code page; the two folder
// labels and the folder prompt hold paths, in the file system's spelling (platform/paths.h).
struct FormControls {
    bool Button2Enabled = false;
    std::string Label1;   // a path
    std::string Label2;   // a path
    std::string dirText;  // a path
    bool dirVisible = false;
    bool dirbVisible = false;
    std::string dirBrowsePrompt;  // prompt text of the folder chooser ("" for none)
    bool Panel3Visible = false;
    std::string Label3;
    std::string layoutLabel;  // the layouts a run writes and their folder, or why none can be written
    std::optional<xp11::OutputLayout> layout;  // the same as parts, when a layout could be chosen
    int gaugeMinimum = 0;
    int gaugeMaximum = 0;
    int gaugeProgress = 0;

    // The whole percent of the gauge's range done, rounded down; 0 for an empty range.
    int gaugePercent() const {
        const long long range = static_cast<long long>(gaugeMaximum) - gaugeMinimum;
        if (range <= 0) return 0;
        return static_cast<int>((static_cast<long long>(gaugeProgress) - gaugeMinimum) * 100 / range);
    }
};

// What a front end supplies. Every callback may be left empty.
struct FormHost {
    std::function<void()> pumpMessages;     // let pending window messages run
    std::function<std::optional<jet::Login>(const std::string& connectionName)> login;
    std::function<void()> close;            // the main window closes: the program ends
};

// How long one step of a run took: the preparation, the copy or one of the passes.
struct StepTime {
    std::string step;
    double seconds = 0;
    bool beside = false;  // done beside the other steps: its time is not part of the run's
};

class TForm1 final : private navdata::PassProgress {
public:
    // `home`, when given, is the folder of "kolmar.ini" and of the originals kept and stands for the
    // program's folder (no trailing separator); otherwise the settings folders are chosen by
    // their rule (see platform/settings_folders.h).
    explicit TForm1(FormHost host = {}, std::string home = {});

    navdata::ConversionState state;
    FormControls controls;

    bool NdFound = false;
    bool XpFound = false;
    bool AskingForDatabase = false;

    // Which layouts a run writes (see xp11/output_layout.h); a front end sets it before
    // start-up. Automatic: X-Plane 11 and 12 get theirs, older versions the classic ones.
    xp11::LayoutRequest layoutRequest = xp11::LayoutRequest::Auto;
    // Leaves nd.mdb unchanged: table keys stays in the engine's working store.
    bool keepDatabase = false;
    // The folders the prompts show in place of the derived ones, found by start-up when the
    // settings file names none (folder_proposals.h).
    FolderProposals folderProposals;

    // Start-up check when the window is first shown.
    void FormShow();
    // Confirms the folder typed or chosen in `dir`: the folder that holds the file, or X-Plane's
    // own folder (for its "Resources/default data"), respectively the add-on's folder (for its
    // "nd").
    void dirbClick();
    // The run: connect, prepare, keep X-Plane's files ("earth_nav.dat" as "earth_nav.ori" ...)
    // in the folder's folder of originals (unless they are the program's own output, see
    // data/original_navaid_file.h), the six passes,
    // close. Errors propagate to the caller (the front end's error box).
    void Button2Click();

    // The passes, in the order of the run. In the X-Plane 11/12 layouts the airway pass only
    // gathers the segments, and the navaid file writer writes the navaid file alone: the
    // airway file and the report of what was left out follow it as steps of their own.
    void setairway();
    void Button3Click();
    void Button6Click();
    void Button8Click();
    void Button1Click();
    void Button4Click();

    // The two folder prompts. Start-up and confirming show them; a front end may show one
    // again to let the user confirm another folder.
    void showXPlanePrompt();
    void showDatabasePrompt();

    // Where start-up looked for "kolmar.ini" and below which the originals kept lie.
    const platform::SettingsFolders& settingsFolders() const { return settingsFolders_; }

    // The run in the X-Plane 11/12 layouts, while and after it runs; null for the classic layouts.
    const xp11::LayoutRun* layoutRun() const { return layoutRun_.get(); }
    // "Left out as unresolved: 3 fixes, 0 navaids, 0 airway segments; fixes made for airway
    // ends: 0 (see .../left_out.txt)" after a completed run in those layouts; empty otherwise.
    std::string unresolvedSummary() const;
    // The report of what a run in those layouts left out, line by line (xp11/left_out_report.h).
    std::string leftOutReport() const;

    // The steps of the last run that were completed, with their durations.
    const std::vector<StepTime>& stepTimes() const { return stepTimes_; }

    bool running() const { return running_; }
    bool ready() const { return NdFound && XpFound && controls.Button2Enabled; }

private:
    void becomeReady();
    void showLayout();
    void prepareLayout();
    // The run's steps and passes; `keysCreated` is set once table keys exists.
    void convert(bool& keysCreated);
    // The passes as timed steps, in the order in which the data flows through them.
    void runPasses();
    // The steps of the X-Plane 11/12 layouts after the navaid file: the airway file, whose
    // ends name the fixes and navaids written, and the report of what was left out.
    void writeLayoutAirwayFile();
    void writeLayoutReport();
    // Writes table keys into nd.mdb.
    void writeKeys();
    // Closes the connection and its row sets, drops the X-Plane 11/12 run and hides the
    // progress panel.
    void releaseRunObjects();
    // After a run that failed: everything closed or emptied, the form ready again.
    void endFailedRun() noexcept;
    // Runs one step of the run and notes how long it took.
    void timed(const char* name, const std::function<void()>& step);

    void showPass(std::string_view caption, int maximum) override;
    void advance() override;
    void pumpMessages() override;
    void hidePanel() override;

    FormHost host_;
    std::string home_;
    platform::SettingsFolders settingsFolders_;
    bool running_ = false;
    std::vector<StepTime> stepTimes_;
    std::unique_ptr<xp11::LayoutRun> layoutRun_;
};

}  // namespace kolmar::app
