#include "shell/gtk/option_list_style.hpp"

#include "base/log/log.hpp"

#include <gtk/gtk.h>

#include <fmt/format.h>

#include <string>

namespace tessaryn::shell {

namespace {

    std::string option_list_css(OptionListColors const& colors)
    {
        return fmt::format(
            "treeview.view {{ background-color: {}; color: {}; font-family: monospace; font-size: 13px; }}\n"
            "treeview.view:selected {{ background-color: {}; color: {}; }}\n",
            colors.background, colors.text, colors.highlight_background, colors.highlight_text);
    }

}

void install_option_list_style(OptionListColors const& colors)
{
    GdkScreen* screen = gdk_screen_get_default();
    if (!screen)
        return;
    auto* provider = gtk_css_provider_new();
    auto css = option_list_css(colors);
    GError* error = nullptr;
    if (!gtk_css_provider_load_from_data(provider, css.c_str(), -1, &error)) {
        log::warn(
            log::target::SHELL, "drop-down lists keep the desktop's theme: {}", error ? error->message : "bad style");
        g_clear_error(&error);
    }
    gtk_style_context_add_provider_for_screen(
        screen, GTK_STYLE_PROVIDER(provider), GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(provider);
}

}
