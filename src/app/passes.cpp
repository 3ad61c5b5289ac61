// The passes of the run, as operations of the main window; each is implemented in its
// subsystem.

#include "app/form.h"
#include "fixawy/airway_conversion.h"
#include "fixawy/fix_file_writer.h"
#include "navaids/existing_navaid_reader.h"
#include "navaids/ils_import.h"
#include "navaids/navaid_file_writer.h"
#include "navaids/navaid_import.h"

namespace kolmar::app {

void TForm1::setairway() { fixawy::convertAirways(state); }
void TForm1::Button3Click() { navaids::readExistingNavaids(state); }
void TForm1::Button6Click() { navaids::importNavaids(state); }
void TForm1::Button8Click() { navaids::importIls(state); }
void TForm1::Button1Click() { fixawy::writeFixFile(state); }
void TForm1::Button4Click() { navaids::writeNavaidFile(state); }

}  // namespace kolmar::app
