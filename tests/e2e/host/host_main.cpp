// The program with the test pages instead of the real ones, and a control channel on
// standard input so end-to-end tests can act the way a user would:
//   tray <item-id>        choose a tray menu item
//   close <label>         ask the window manager's close for a window
//   hide <label> / show <label>  hide or show a window as the program does
//   show-hud / hide-hud   the HUD's show and hide as a recording start and a paste do
//   emit <event> <json>   broadcast an event from the core
//   tray-title            print the tray icon's title as "TRAY-TITLE <title>" ("(none)" when unset)
// Every "e2e-report", "mode-changed", "open-settings" and "hotkey-status-changed" event is
// printed as "EVENT <name> <payload>".
// At start the host prints "PID <pid>", so a test can tell a restarted instance (which
// shares the first one's standard streams) from the one it started.

#include "app/embedded_assets.hpp"
#include "app/startup.hpp"
#include "core/dictation/hud.hpp"
#include "shell/gtk/gtk_shell.hpp"
#include "shell/gtk/gtk_tray.hpp"
#include "shell/gtk/gtk_window.hpp"

#include <cstdio>
#include <iostream>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace tessaryn::app {
std::span<shell::EmbeddedFile const> e2e_page_files();
std::vector<std::string> e2e_script_hashes();
}

namespace {

using namespace tessaryn;

void handle_command(shell::AppHandle& app, std::string const& line)
{
    std::istringstream words(line);
    std::string verb, argument;
    words >> verb >> argument;
    auto* gtk = shell::as_gtk_shell(app);
    if (verb == "tray") {
        if (!gtk->activate_tray_item("main", argument))
            std::printf("ERROR no tray item %s\n", argument.c_str());
    } else if (verb == "close") {
        if (auto window = gtk->gtk_window(argument))
            gtk_window_close(window->gtk_window());
    } else if (verb == "hide" || verb == "show") {
        if (auto window = gtk->gtk_window(argument))
            (void)(verb == "hide" ? window->hide() : window->show());
    } else if (verb == "show-hud") {
        show_hud(app);
    } else if (verb == "hide-hud") {
        hide_hud(app);
    } else if (verb == "emit") {
        std::string payload;
        std::getline(words, payload);
        (void)app.emit(argument, nlohmann::json::parse(payload, nullptr, false));
    } else if (verb == "tray-title") {
        auto tray = std::dynamic_pointer_cast<shell::GtkTray>(app.tray_by_id("main"));
        G_GNUC_BEGIN_IGNORE_DEPRECATIONS
        char const* title = tray && tray->status_icon() ? gtk_status_icon_get_title(tray->status_icon()) : nullptr;
        G_GNUC_END_IGNORE_DEPRECATIONS
        std::printf("TRAY-TITLE %s\n", title ? title : "(none)");
    }
    std::printf("DONE %s\n", verb.c_str());
    std::fflush(stdout);
}

class ControlPlugin final : public shell::Plugin {
public:
    std::string_view name() const override { return "e2e-control"; }
    Result<void> init(shell::AppHandle& app) override
    {
        std::printf("PID %d\n", static_cast<int>(getpid()));
        std::fflush(stdout);
        for (auto const* event : { "e2e-report", "mode-changed", "open-settings", "hotkey-status-changed" }) {
            std::string name = event;
            app.listen(name, [name](std::string const& payload, std::string const&) {
                std::printf("EVENT %s %s\n", name.c_str(), payload.c_str());
                std::fflush(stdout);
            });
        }
        shell::AppHandle* handle = &app;
        std::thread([handle] {
            std::string line;
            while (std::getline(std::cin, line))
                handle->run_on_main_thread([handle, line] { handle_command(*handle, line); });
        }).detach();
        return {};
    }
    bool handle(shell::AppHandle&, shell::PluginCall const&, shell::PluginReply) override { return false; }
};

}

int main()
{
    app::run({ app::e2e_page_files(), app::e2e_script_hashes(),
        [](shell::Builder& builder) { builder.plugin(std::make_unique<ControlPlugin>()); } });
}
