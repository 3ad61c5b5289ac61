// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/conversion_run.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "kolmar-mkdb/tsv_tables.h"
#include "platform/error.h"
#include "support/jet3_database.h"
#include "support/layout_validator.h"
#include "support/libmdb_reader.h"

namespace kolmar::test {

namespace fs = std::filesystem;

namespace {

const char* const kFileNames[] = {"earth_nav.dat", "earth_fix.dat", "earth_awy.dat"};

std::string cliPath() { return KOLMAR_CLI_PATH; }

std::string lowerCase(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The region's X-Plane 11 navaid file as X-Plane 11.00 to 11.49 keep it: version 1100, the
// figure of each localizer row (code 4 or 5) its true bearing alone.
std::string navaids1100(const std::string& navaids1150) {
    std::istringstream in(navaids1150);
    std::string out;
    int number = 0;
    for (std::string line; std::getline(in, line); out += line + "\n") {
        if (++number == 2 && line.rfind("1150 Version", 0) == 0) line.replace(0, 4, "1100");
        std::istringstream words(line);
        std::string code;
        words >> code;
        if (code != "4" && code != "5") continue;
        std::size_t at = 0;
        for (int word = 0; word < 7; ++word) {
            at = line.find_first_not_of(' ', at);
            if (word < 6) at = line.find(' ', at);
        }
        const std::size_t end = line.find(' ', at);
        char bearing[32];
        std::snprintf(bearing, sizeof bearing, "%*.3f", static_cast<int>(end - at),
                      std::fmod(std::stod(line.substr(at, end - at)), 360.0));
        line.replace(at, end - at, bearing);
    }
    if (!navaids1150.empty() && navaids1150.back() != '\n') out.pop_back();
    return out;
}

}  // namespace

ProgramResult runProgram(const std::string& commandLine, const std::string& stdinText, const fs::path& workingFolder) {
    TempDir scratch;
    writeFile(scratch / "stdin", stdinText);
    const std::string command = (workingFolder.empty() ? "" : "cd '" + workingFolder.string() + "' && ") + commandLine + " < '" +
                                (scratch / "stdin").string() + "' > '" + (scratch / "out").string() + "' 2>&1";
    const int status = std::system(command.c_str());
    ProgramResult result;
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.output = readFile(scratch / "out");
    return result;
}

ConversionRun::ConversionRun(RunOptions options) : options_(std::move(options)) {
    const bool xp11 = options_.xplane == XPlaneData::Navaids1100 || options_.xplane == XPlaneData::Navaids1150;
    if (options_.xplaneFolder.empty()) options_.xplaneFolder = xp11 ? "X-Plane 11" : "X-Plane";
    programFolder = root / options_.program;
    simulatorRoot = root / options_.simulator;
    ndFolder = simulatorRoot / "feelthere" / "nd";
    database = ndFolder / "nd.mdb";
    xplane = root / options_.xplaneFolder;
    defaultData = xplane / "Resources" / "default data";
    for (const fs::path& folder : {programFolder, ndFolder, defaultData}) fs::create_directories(folder);
    makeDatabase();
    putXPlaneData();
    if (options_.settings) writeSettings();
    for (const auto& entry : fs::recursive_directory_iterator(root.path())) fs::permissions(entry.path(), fs::perms::all);
    if (fs::exists(database)) giveToNobody(database);
    for (const char* name : kFileNames)
        if (fs::exists(defaultData / name)) giveToNobody(defaultData / name);
}

std::vector<jet::create::TableContents> ConversionRun::regionTables() {
    return mkdb::readTsvFolder(fixture("region/tables"));
}

void ConversionRun::makeDatabase() {
    if (!options_.database) return;
    if (options_.tables.empty() && options_.jetVersion == 4) {
        fs::copy_file(fixture("region/nd.mdb"), database);
        return;
    }
    if (options_.baseTables.empty()) {
        writeDatabase(options_.tables.empty() ? regionTables() : mkdb::readTsvFolder(options_.tables));
        return;
    }
    std::vector<jet::create::TableContents> tables;
    for (const auto& entry : fs::directory_iterator(options_.baseTables)) {
        if (entry.path().extension() != ".tsv") continue;
        const fs::path own = options_.tables / entry.path().filename();
        tables.push_back(mkdb::readTsvTable(fs::exists(own) ? own : entry.path()));
    }
    writeDatabase(tables);
}

void ConversionRun::writeDatabase(const std::vector<jet::create::TableContents>& tables) {
    if (options_.jetVersion == 3) {
        jet::test::writeJet3Database(database, tables);
        return;
    }
    jet::create::DatabaseWriter writer;
    writer.setTimestamp(1254355200);
    for (const jet::create::TableContents& table : tables) writer.addTable(table);
    writer.write(database);
}

void ConversionRun::putXPlaneData() {
    switch (options_.xplane) {
        case XPlaneData::Classic:
            fs::copy_file(fixture("region/earth_nav.dat"), defaultData / "earth_nav.dat");
            break;
        case XPlaneData::Navaids1150:
            for (const char* name : kFileNames) fs::copy_file(fixture(std::string("xp11-region/") + name), defaultData / name);
            break;
        case XPlaneData::Navaids1100:
            writeFile(defaultData / "earth_nav.dat", navaids1100(readFile(fixture("xp11-region/earth_nav.dat"))));
            for (const char* name : {"earth_fix.dat", "earth_awy.dat"})
                fs::copy_file(fixture(std::string("xp11-region/") + name), defaultData / name);
            break;
        case XPlaneData::None:
            break;
    }
}

void ConversionRun::writeSettings() {
    if (options_.settingsInAnotherLetterCase)
        writeSettings((root / lowerCase(options_.simulator)).string() + "\\", (root / lowerCase(options_.xplaneFolder)).string());
    else
        writeSettings(simulatorRoot.string(), xplane.string());
}

void ConversionRun::writeSettings(const std::string& ndRoot, const std::string& xplaneRoot) {
    writeFile(programFolder / "kolmar.ini", "[Main]\r\nCestaND=" + ndRoot + "\r\nCestaXP=" + xplaneRoot + "\r\n");
}

fs::path ConversionRun::customData() const { return xplane / "Custom Data"; }

fs::path ConversionRun::outputFolder() const {
    const bool xp11Data = options_.xplane == XPlaneData::Navaids1100 || options_.xplane == XPlaneData::Navaids1150;
    if (options_.layout == xp11::LayoutRequest::Xp11 || (options_.layout == xp11::LayoutRequest::Auto && xp11Data))
        return customData();
    return defaultData;
}

fs::path ConversionRun::originals() const { return originalsFolder(programFolder, outputFolder().string() + "/"); }

app::FormHost ConversionRun::host() {
    app::FormHost host;
    host.close = [this] { closed = true; };
    host.login = [login = options_.login](const std::string&) { return login; };
    return host;
}

app::TForm1& ConversionRun::startForm() { return startForm(host()); }

app::TForm1& ConversionRun::startForm(app::FormHost formHost) {
    form_ = std::make_unique<app::TForm1>(std::move(formHost), programFolder.string());
    form_->layoutRequest = options_.layout;
    form_->FormShow();
    EXPECT_TRUE(form_->ready()) << "the program finds no database or navaid file in " << root.path();
    return *form_;
}

app::TForm1& ConversionRun::form() { return form_ ? *form_ : startForm(); }

std::string ConversionRun::homeArgument() const { return "--home '" + programFolder.string() + "'"; }

ProgramResult ConversionRun::cli(const std::string& arguments, const std::string& stdinText) const {
    return runProgram(cliPath() + " " + homeArgument() + " " + arguments, stdinText, root.path());
}

namespace {

// The options of kolmar-cli that ask for what `options` say.
std::string cliOptions(const RunOptions& options, const TempDir& root) {
    std::string arguments = "-q";
    if (options.layout == xp11::LayoutRequest::Classic) arguments += " --layout 810";
    if (options.layout == xp11::LayoutRequest::Xp11) arguments += " --layout 1150";
    if (options.login && (options.login->user != "Admin" || !options.login->password.empty())) {
        writeFile(root / "password", options.login->password + "\n");
        arguments += " --user '" + options.login->user + "' --password-file '" + (root / "password").string() + "'";
    }
    return arguments;
}

std::string errorOfProgram(const ProgramResult& result) {
    if (result.status == 0) return "";
    return result.output.empty() ? "exit status " + std::to_string(result.status) : result.output;
}

}  // namespace

std::string ConversionRun::run() {
    if (options_.runner == Runner::Cli) return errorOfProgram(cli(cliOptions(options_, root)));
    app::TForm1& started = form();
    try {
        started.Button2Click();
    } catch (const Error& error) {
        return error.what();
    }
    return "";
}

std::string ConversionRun::runAsNobody() {
    if (options_.runner == Runner::Cli) {
        const std::string asNobody = runningAsRoot() ? "runuser -u nobody -- " : "";
        return errorOfProgram(
            runProgram(asNobody + cliPath() + " " + homeArgument() + " " + cliOptions(options_, root), "", root.path()));
    }
    AsNobody nobody;
    return run();
}

void ConversionRun::runAgain() {
    if (options_.runner == Runner::Form) startForm();
    EXPECT_EQ(run(), "");
}

std::string ConversionRun::file(const std::string& name) const { return readFile(outputFolder() / name); }

std::vector<std::string> ConversionRun::lines(const std::string& name) const { return readCrlfLines(outputFolder() / name); }

std::vector<std::string> ConversionRun::writtenFiles() const {
    std::vector<std::string> texts;
    for (const char* name : kFileNames) texts.push_back(file(name));
    return texts;
}

std::vector<std::string> ConversionRun::defaultDataFiles() const {
    std::vector<std::string> texts;
    for (const char* name : kFileNames) texts.push_back(fs::exists(defaultData / name) ? readFile(defaultData / name) : "");
    return texts;
}

std::vector<std::string> ConversionRun::leftOut() const { return readCrlfLines(originals() / "left_out.txt"); }

std::vector<std::string> ConversionRun::findings() const {
    std::vector<std::string> texts;
    for (const auto& finding : xp11::validateNavdataFolder(outputFolder())) texts.push_back(describe(finding));
    return texts;
}

std::vector<std::string> ConversionRun::keys() {
    std::vector<std::string> found;
    if (form_) {
        for (const auto& row : form_->state.db.ND.select("SELECT klic FROM keys ORDER BY klic")->rows())
            found.push_back(std::get<std::string>(row.at(0)));
        return found;
    }
    for (const auto& row : jet::test::readWithLibmdb(database, "keys").rows) found.push_back(std::get<std::string>(row.at(0)));
    std::sort(found.begin(), found.end());
    return found;
}

bool hasLine(const std::vector<std::string>& lines, const std::string& prefix, const std::string& part) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.rfind(prefix, 0) == 0 && line.find(part) != std::string::npos;
    });
}

std::vector<std::string> lfLines(const fs::path& file) {
    std::vector<std::string> lines;
    std::istringstream in(readFile(file));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace kolmar::test
