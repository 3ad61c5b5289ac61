// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a pass shows while it runs: the progress panel with its caption and gauge, and the
// letting-run of pending window messages. The form implements it; passes only call it.

#include <string_view>

namespace kolmar::navdata {

// The captions of the passes that show the panel, in the ANSI code page (Windows-1250, "ř"
// is byte F8): "Přenos Airways", "Přenos NDB+VOR", "Přenos ILS", "Přenos FIX".
inline constexpr std::string_view kAirwaysCaption = "P\xF8" "enos Airways";
inline constexpr std::string_view kNavaidsCaption = "P\xF8" "enos NDB+VOR";
inline constexpr std::string_view kIlsCaption = "P\xF8" "enos ILS";
inline constexpr std::string_view kFixesCaption = "P\xF8" "enos FIX";

class PassProgress {
public:
    virtual ~PassProgress() = default;
    // Shows the panel with the caption; the gauge runs from 0 to `maximum`, at 0.
    virtual void showPass(std::string_view caption, int maximum) = 0;
    // Advances the gauge by one (never beyond its maximum).
    virtual void advance() = 0;
    // Lets pending window messages run.
    virtual void pumpMessages() = 0;
    // Hides the panel.
    virtual void hidePanel() = 0;
};

}  // namespace kolmar::navdata
