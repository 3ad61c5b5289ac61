#include "navaids/pass_progress.h"

namespace kolmar::navaids {

namespace {

class NoProgress final : public data::PassProgress {
public:
    void showPass(std::string_view, int) override {}
    void advance() override {}
    void pumpMessages() override {}
    void hidePanel() override {}
};

}  // namespace

data::PassProgress& progressOf(data::ConversionState& state) {
    static NoProgress none;
    return state.progress ? *state.progress : none;
}

}  // namespace kolmar::navaids
