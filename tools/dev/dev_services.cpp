#include "tools/dev/dev_services.hpp"

#include "app/program_credential_store.hpp"
#include "core/services/platform_services.hpp"
#include "core/settings/settings_store.hpp"
#include "core/state/state.hpp"
#include "platform/linux/dbus/xdg_opener.hpp"

#include <cstdio>
#include <mutex>

namespace tessaryn::dev {

void print_line(std::string const& json_text)
{
    static std::mutex output;
    std::lock_guard lock(output);
    std::fwrite(json_text.data(), 1, json_text.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

DevApp::DevApp()
    : automation(std::make_shared<headless::RecordingAutomation>())
    , pasteboard(std::make_shared<headless::RecordingPasteboard>())
{
    app.set_event_observer([](headless::RecordedEvent const& event) {
        nlohmann::ordered_json line { { "event", event.name },
            { "payload", nlohmann::ordered_json::parse(event.payload_text, nullptr, false) } };
        if (!event.kind.empty())
            line["kind"] = event.kind;
        print_line(line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
    });
    auto credentials = app::program_credential_store();
    auto opener = std::make_shared<platform::linux_impl::XdgOpener>();
    app.managed_state().manage(
        std::make_shared<PlatformServices>(PlatformServices { credentials, automation, pasteboard, opener }));
    auto state = std::make_shared<AppState>();
    write_current_mode(*state->current_mode, load_settings_without_secrets().default_mode);
    app.managed_state().manage(state);
}

}
