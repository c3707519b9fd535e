#pragma once

#include "platform/automation.hpp"

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace tessaryn::headless {

// A desktop automation that records every call and answers with scripted outcomes, for
// the tessaryn-dev harness and tests. By default there is no front window, and every
// activation, keystroke and typing succeeds.
//
//     RecordingAutomation automation;
//     automation.on_activate([](auto const&) -> Result<void> { return fail("closed"); });
//     activate_target_app(automation, { 7, "Notes", "" });
//     EXPECT_EQ(automation.calls().at(0), "activate: Notes #7");
class RecordingAutomation final : public platform::Automation {
public:
    using FrontHandler = std::function<Result<platform::DesktopWindow>()>;
    using ActivateHandler = std::function<Result<void>(platform::DesktopWindow const&)>;
    using PasteHandler
        = std::function<Result<void>(std::optional<platform::DesktopWindow> const&, platform::PasteKeystroke)>;

    [[nodiscard]] Result<platform::DesktopWindow> front_window() override;
    [[nodiscard]] Result<void> activate(platform::DesktopWindow const& window) override;
    [[nodiscard]] Result<void> paste(
        std::optional<platform::DesktopWindow> const& window, platform::PasteKeystroke keystroke) override;
    [[nodiscard]] Result<void> type_text(std::string_view text) override;

    void on_front(FrontHandler handler);
    void on_activate(ActivateHandler handler);
    void on_paste(PasteHandler handler);

    // Every call in order: "front", "activate: <app> #<id>", "paste: <keystroke> to <app>
    // #<id>" (or "to the focused window"), "type: <text>".
    [[nodiscard]] std::vector<std::string> calls() const;

private:
    void record(std::string call);

    mutable std::mutex m_mutex;
    FrontHandler m_front;
    ActivateHandler m_activate;
    PasteHandler m_paste;
    std::vector<std::string> m_calls;
};

// "<app> #<id>".
[[nodiscard]] std::string describe_window(platform::DesktopWindow const& window);

}
