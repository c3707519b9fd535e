#include "core/dictation/frontmost_app.hpp"

#include "base/unicode/unicode_text.hpp"
#include "base/unicode/utf8.hpp"

namespace tessaryn {

std::optional<platform::DesktopWindow> capture_front_window(platform::Automation* automation)
{
    if (!automation)
        return std::nullopt;
    auto window = automation->front_window();
    if (!window)
        return std::nullopt;
    window->app = unicode::trim(replace_ill_formed_utf8(window->app));
    if (window->app.empty() || window->app == "Tessaryn")
        return std::nullopt;
    return std::move(*window);
}

}
