// SPDX-License-Identifier: GPL-3.0-or-later
// The passes of the run, as operations of the main window, and the run's steps in the order in
// which the data flows through them; each pass is implemented in its subsystem. A run in the
// X-Plane 11/12 layouts reads the old navaid file and writes the three files with the writers
// of those layouts; the airway file follows the other two, whose objects its ends name.

#include "app/form.h"
#include "xplane/classic/airway_conversion.h"
#include "xplane/classic/fix_file_writer.h"
#include "navdata/existing_navaid_reader.h"
#include "navdata/ils_import.h"
#include "xplane/classic/navaid_file_writer.h"
#include "navdata/navaid_import.h"
#include "xplane/xp11/airway_file.h"
#include "xplane/xp11/fix_file.h"
#include "xplane/original_navaid_file.h"
#include "xplane/xp11/left_out_report.h"
#include "xplane/xp11/navaid_file.h"
#include "xplane/xp11/old_navaid_file.h"

namespace kolmar::app {

void TForm1::setairway() {
    if (layoutRun_)
        xp11::collectAirways(state, *layoutRun_);
    else {
        classic::convertAirways(state);
        // The groups serve the airway pass alone: once its file is written their memory goes
        // back to the passes that follow.
        std::vector<navdata::AirwayGroup>().swap(state.airwayGroups);
    }
}

void TForm1::Button3Click() {
    if (layoutRun_)
        xp11::readOldNavaidFile(state, *layoutRun_);
    else
        navdata::readExistingNavaids(state);
}

void TForm1::Button6Click() { navdata::importNavaids(state); }
void TForm1::Button8Click() { navdata::importIls(state); }

void TForm1::Button1Click() {
    if (!layoutRun_) return classic::writeFixFile(state);
    // The rows of the navaid file tell which waypoints are navaids; they are made while the
    // waypoints are placed by the default data.
    xp11::writeFixFile(state, *layoutRun_, [this] { xp11::makeNavaidRows(state, *layoutRun_); });
}

void TForm1::Button4Click() {
    if (!layoutRun_) return classic::writeNavaidFile(state);
    xp11::writeNavaidFile(state, *layoutRun_);
}

void TForm1::writeLayoutAirwayFile() { xp11::writeAirwayFile(state, *layoutRun_); }

void TForm1::writeLayoutReport() {
    // The report goes into the folder of originals of Custom Data, which it then belongs to.
    xplane::claimOriginalsFolder(xplane::originalsFolder(state, layoutRun_->layout.folder), layoutRun_->layout.folder);
    xp11::writeLeftOutReport(*layoutRun_, leftOutReport());
    layoutRun_->complete = true;
    hidePanel();
}

void TForm1::runPasses() {
    // The classic airway pass writes its file at once; in the newer layouts it gathers the
    // segments, whose file waits for the fixes and navaids that its ends name.
    timed(layoutRun_ ? "airway segments" : "airways", [this] { setairway(); });
    // Table keys is complete: it is written into nd.mdb while the other passes run.
    if (!state.db.ND.keepsCreatedTables())
        timed("keys handed to the writer", [this] { state.db.ND.startWritingCreatedTables(); });
    timed("existing navaid file", [this] { Button3Click(); });
    timed("navaids", [this] { Button6Click(); });
    timed("ILSes", [this] { Button8Click(); });
    // In the newer layouts the rows of the navaid file are made while the waypoints are placed.
    timed(layoutRun_ ? "navaid rows and fixes" : "fixes", [this] { Button1Click(); });
    timed("navaid file", [this] { Button4Click(); });
    if (!layoutRun_) return;
    timed("airway file", [this] { writeLayoutAirwayFile(); });
    timed("left-out report", [this] { writeLayoutReport(); });
}

}  // namespace kolmar::app
