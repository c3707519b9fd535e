#include "core/tray/main_window.hpp"

namespace tessaryn {

void show_and_focus_main(shell::AppHandle& app)
{
    if (auto main = app.get_window("main")) {
        (void)main->show();
        (void)main->set_focus();
    }
}

}
