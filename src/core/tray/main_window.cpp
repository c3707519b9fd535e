#include "core/tray/main_window.hpp"

#include <tuple>

namespace tessaryn {

void show_and_focus_main(shell::AppHandle& app)
{
    if (auto main = app.get_window("main")) {
        std::ignore = main->show();
        std::ignore = main->set_focus();
    }
}

}
