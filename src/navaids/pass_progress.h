#pragma once
// The progress of a navaid pass: the form's panel, or nothing when a pass is called without
// one (a tool or a test that does not watch the gauge).

#include "data/conversion_state.h"
#include "data/progress.h"

namespace kolmar::navaids {

data::PassProgress& progressOf(data::ConversionState& state);

}  // namespace kolmar::navaids
