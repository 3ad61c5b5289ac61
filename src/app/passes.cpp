// SPDX-License-Identifier: GPL-3.0-or-later
// The passes of the run, as operations of the main window; each is implemented in its
// subsystem. A run in the X-Plane 11/12 layouts reads the old navaid file and writes the three
// files with the writers of those layouts; the airway file follows the other two, whose
// objects its ends name.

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
    else
        classic::convertAirways(state);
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
    xp11::writeAirwayFile(state, *layoutRun_);
    // The report goes into the folder of originals of Custom Data, which it then belongs to.
    xplane::claimOriginalsFolder(xplane::originalsFolder(state, layoutRun_->layout.folder), layoutRun_->layout.folder);
    xp11::writeLeftOutReport(*layoutRun_, leftOutReport());
    layoutRun_->complete = true;
    hidePanel();
}

}  // namespace kolmar::app
