// SPDX-License-Identifier: GPL-3.0-or-later
// kolmar-cli: the conversion from a terminal or a script, driving the same form as the
// desktop window.

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "app/form.h"
#include "cli/options.h"
#include "cli/terminal.h"
#include "platform/code_page.h"
#include "platform/command_line.h"
#include "platform/error.h"
#include "platform/paths.h"
#include "platform/settings_folders.h"
#include "platform/terminal_input.h"
#include "platform/version.h"

namespace {

using kolmar::Error;
using kolmar::app::TForm1;
using kolmar::cli::forTerminal;
using kolmar::cli::pathForTerminal;

constexpr int kExitRunFailed = 1;
constexpr int kExitNotReady = 2;
constexpr int kExitUsage = 64;

// A folder given on the command line is made absolute: confirming a folder makes the
// program's folder the current directory, after which a relative name would mean another
// folder.
void confirmFolder(TForm1& form, const std::string& utf8Folder) {
    form.controls.dirText = kolmar::platform::pathFromUtf8(kolmar::platform::absoluteFolder(utf8Folder));
    form.dirbClick();
}

// The folders where the user should put kolmar.ini, as "A", "A nor in B", ...
std::string settingsPlaces(const kolmar::platform::SettingsFolders& folders) {
    std::string text;
    for (const std::string& folder : kolmar::platform::settingsFilePlaces(folders)) {
        if (!text.empty()) text += " nor in ";
        text += pathForTerminal(folder);
    }
    return text;
}

// Says that no settings file was found where the user should put one, that the folders are
// now asked for, and what the file holds.
std::string missingSettingsNotice(const TForm1& form) {
    return "no kolmar.ini in " + settingsPlaces(form.settingsFolders()) +
           ": the default folders are looked at, and a folder not found there is asked for (--xp DIR, --nd DIR).\n" +
           kolmar::platform::settingsFileTemplate();
}

// The folder that holds the file, found on this machine where the settings name none
// (app/folder_proposals.h), as a line after a folder not found; empty when none was found.
std::string foundFolderLine(const std::string& proposal, const char* option) {
    if (proposal.empty()) return {};
    return "\nFound on this machine: " + pathForTerminal(proposal) + " (to use it, give it with " + option + ").";
}

// Applies --xp and --nd, after the start-up check, as confirmations of the prompt. Returns
// an empty text when Start is enabled, otherwise what is missing.
std::string prepareFolders(TForm1& form, const kolmar::cli::Options& options) {
    const std::string settingsFile = pathForTerminal(form.settingsFolders().settingsFile());
    if (options.xplaneFolder) {
        form.showXPlanePrompt();
        confirmFolder(form, *options.xplaneFolder);
        if (!form.XpFound)
            return "X-Plane's navaid file earth_nav.dat is not in the folder given with --xp: " +
                   pathForTerminal(form.state.XpPath) + "\nGive X-Plane's folder or the folder that directly holds it.";
    }
    if (options.databaseFolder) {
        form.showDatabasePrompt();
        confirmFolder(form, *options.databaseFolder);
        if (!form.NdFound)
            return "The database nd.mdb is not in the folder given with --nd: " + pathForTerminal(form.state.NdPath) +
                   "\nGive the add-on's folder feelthere or the folder that directly holds it.";
    }
    if (!form.XpFound)
        return "X-Plane's navaid file earth_nav.dat was not found in " + pathForTerminal(form.state.XpPath) +
               "\nGive the X-Plane data folder that directly holds it with --xp DIR, or set CestaXP in " +
               settingsFile + "." + foundFolderLine(form.folderProposals.xplane, "--xp");
    if (!form.NdFound)
        return "The database nd.mdb was not found in " + pathForTerminal(form.state.NdPath) +
               "\nGive the folder that directly holds it with --nd DIR, or set CestaND in " + settingsFile + "." +
               foundFolderLine(form.folderProposals.database, "--nd");
    return {};
}

kolmar::app::FormHost makeHost(const kolmar::cli::Options& options, bool& closed,
                               kolmar::cli::ProgressDisplay*& display) {
    kolmar::app::FormHost host;
    host.close = [&closed] { closed = true; };
    host.pumpMessages = [&display] {
        if (display) display->update();
    };
    if (options.user || options.passwordFile) {
        std::string user = options.user ? kolmar::platform::utf8ToAnsi(*options.user) : std::string();
        std::string passwordFile = options.passwordFile.value_or("");
        host.login = [user, passwordFile](const std::string&) -> std::optional<kolmar::jet::Login> {
            std::string password = passwordFile.empty() ? std::string() : kolmar::cli::readPasswordFile(passwordFile);
            return kolmar::jet::Login{user, password};
        };
    } else if (kolmar::platform::isTerminal(kolmar::platform::StandardStream::Input)) {
        host.login = kolmar::cli::askLoginOnTerminal;
    } else {
        host.login = [](const std::string&) -> std::optional<kolmar::jet::Login> { return kolmar::jet::Login{}; };
    }
    return host;
}

void reportWrittenFiles(const TForm1& form, std::ostream& out) {
    for (const auto& file : form.state.written)
        out << pathForTerminal(file.path) << ": " << file.lines << " lines\n";
    // The X-Plane 11/12 layouts leave out what they cannot give a region or refer to. The
    // summary ends with the report's path, in the file system's spelling as the files' are.
    if (const std::string left = form.unresolvedSummary(); !left.empty()) out << pathForTerminal(left) << '\n';
}

// What the run could not do as expected without failing, one line each; those that concern the
// user's own files even when asked to be quiet.
void reportWarnings(const TForm1& form, const kolmar::cli::Options& options) {
    for (const std::string& warning : form.state.dataWarnings)
        std::cerr << "kolmar-cli: warning: " << forTerminal(warning) << '\n';
    if (options.quiet) return;
    for (const std::string& warning : form.state.warnings) std::cerr << "kolmar-cli: warning: " << forTerminal(warning) << '\n';
}

// One line per completed step, "Time of STEP: SECONDS s", and the total.
void reportStepTimes(const TForm1& form, std::ostream& out) {
    double total = 0;
    char seconds[32];
    for (const auto& step : form.stepTimes()) {
        std::snprintf(seconds, sizeof seconds, "%.3f", step.seconds);
        out << "Time of " << step.step << ": " << seconds << " s\n";
        if (!step.beside) total += step.seconds;
    }
    std::snprintf(seconds, sizeof seconds, "%.3f", total);
    out << "Time of the run: " << seconds << " s\n";
}

// Runs the start-up check, applies --xp and --nd and, unless quiet, shows what the run will
// convert. Returns an empty text when Start is enabled, otherwise what is missing.
std::string prepareRun(TForm1& form, const kolmar::cli::Options& options) {
    form.FormShow();
    if (!form.settingsFolders().settingsFileFound && !options.quiet)
        std::cerr << "kolmar-cli: " << missingSettingsNotice(form);
    std::string missing = prepareFolders(form, options);
    if (missing.empty() && !options.quiet) {
        std::cerr << "Database: " << pathForTerminal(form.controls.Label1) << "nd.mdb\n"
                  << "X-Plane:  " << pathForTerminal(form.controls.Label2) << '\n'
                  << "Layout:   " << forTerminal(form.controls.layoutLabel) << '\n';
    }
    return missing;
}

// The error of a failed run, what it could not do as expected and the files it wrote before.
void reportFailedRun(const TForm1& form, const kolmar::cli::Options& options, const std::exception& error) {
    std::cerr << "kolmar-cli: " << kolmar::cli::errorForTerminal(error) << '\n';
    reportWarnings(form, options);
    reportWrittenFiles(form, std::cerr);
    if (options.timings) reportStepTimes(form, std::cerr);
}

void reportCompletedRun(const TForm1& form, const kolmar::cli::Options& options) {
    reportWarnings(form, options);
    if (options.listOnStdout)
        reportWrittenFiles(form, std::cout);
    else if (!options.quiet)
        reportWrittenFiles(form, std::cerr);
    if (options.timings) reportStepTimes(form, std::cerr);
}

// The conversion with the folders of `home` and the options. Returns the exit code when the
// run cannot start or fails; after a completed run it ends the process.
int convert(const kolmar::cli::Options& options, const std::string& home) {
    bool closed = false;
    kolmar::cli::ProgressDisplay* display = nullptr;
    TForm1 form(makeHost(options, closed, display), home);
    kolmar::cli::ProgressDisplay progress(form.controls, !options.quiet);
    display = &progress;

    form.layoutRequest = options.layout;
    form.keepDatabase = options.keepDatabase;
    try {
        if (const std::string missing = prepareRun(form, options); !missing.empty()) {
            std::cerr << "kolmar-cli: " << missing << '\n';
            return kExitNotReady;
        }
        form.Button2Click();
        progress.finish();
    } catch (const std::exception& error) {
        progress.finish();
        reportFailedRun(form, options, error);
        return kExitRunFailed;
    }
    reportCompletedRun(form, options);
    // The run is over and its files are closed. The process ends here, and the memory of the
    // form's tables and of the database's working store goes back with it rather than being
    // freed record by record, which takes a noticeable part of a world-size run.
    std::cout.flush();
    std::exit(closed ? 0 : kExitRunFailed);
}

}  // namespace

int main(int argc, char** argv) {
    kolmar::cli::Options options;
    try {
        options = kolmar::cli::parseOptions(kolmar::platform::commandLineArguments(argc, argv));
    } catch (const std::exception& error) {
        std::cerr << "kolmar-cli: " << kolmar::messageForDisplay(error.what()) << '\n';
        return kExitUsage;
    }
    if (options.help) {
        std::cout << kolmar::cli::usageText(kolmar::platform::executableDir());
        return 0;
    }
    if (options.version) {
        std::cout << kolmar::platform::versionText("kolmar-cli");
        return 0;
    }

    std::string home;
    try {
        if (options.home) home = kolmar::platform::homeFolderFromArgument(*options.home);
    } catch (const std::exception& error) {
        std::cerr << "kolmar-cli: " << forTerminal(kolmar::messageForDisplay(error.what())) << '\n';
        return kExitNotReady;
    }
    return convert(options, home);
}
