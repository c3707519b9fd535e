#pragma once

#include "headless/headless_app.hpp"
#include "headless/recording_automation.hpp"
#include "headless/recording_pasteboard.hpp"

#include <iosfwd>
#include <memory>

namespace tessaryn::dev {

// A headless application set up as the program would be after start-up: AppState (its
// mode restored from the settings), the real Secret Service store, the real opener, a
// recording automation and pasteboard. Every event is printed at once as one line
// {"event":"<name>","payload":<json>}.
struct DevApp {
    DevApp();

    headless::HeadlessApp app;
    std::shared_ptr<headless::RecordingAutomation> automation;
    std::shared_ptr<headless::RecordingPasteboard> pasteboard;
};

// Prints one JSON line on standard output and flushes it; safe from any thread.
void print_line(std::string const& json_text);

}
