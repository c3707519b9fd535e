#include "app/context.hpp"

namespace tessaryn::app {

shell::WindowConfig main_window_config()
{
    shell::WindowConfig window;
    window.label = "main";
    window.create = true;
    window.url = "index.html";
    window.drag_drop_enabled = true;
    window.center = false;
    window.width = 440;
    window.height = 780;
    window.min_width = 380;
    window.min_height = 600;
    window.resizable = true;
    window.maximizable = true;
    window.minimizable = true;
    window.closable = true;
    window.title = "Tessaryn";
    window.fullscreen = false;
    window.focus = true;
    window.focusable = true;
    window.transparent = false;
    window.maximized = false;
    window.visible = true;
    window.decorations = true;
    window.always_on_bottom = false;
    window.always_on_top = false;
    window.visible_on_all_workspaces = false;
    window.content_protected = false;
    window.skip_taskbar = false;
    window.title_bar_style = shell::TitleBarStyle::Visible;
    window.hidden_title = false;
    window.accept_first_mouse = false;
    window.shadow = true;
    window.incognito = false;
    window.zoom_hotkeys_enabled = false;
    window.browser_extensions_enabled = false;
    window.use_https_scheme = false;
    window.javascript_disabled = false;
    window.allow_link_preview = true;
    window.disable_input_accessory_view = false;
    window.scroll_bar_style = shell::ScrollBarStyle::Default;
    window.general_autofill_enabled = true;
    return window;
}

// The HUD differs from the main window in exactly these properties.
shell::WindowConfig hud_window_config()
{
    auto window = main_window_config();
    window.label = "hud";
    window.url = "index.html?view=hud";
    window.title = "Tessaryn HUD";
    window.width = 380;
    window.height = 76;
    window.min_width.reset();
    window.min_height.reset();
    window.resizable = false;
    window.transparent = true;
    window.visible = false;
    window.decorations = false;
    window.always_on_top = true;
    window.skip_taskbar = true;
    window.shadow = false;
    // Never focused, not on a click either, and never closed by the window manager: a
    // focused HUD would take the paste from the application in front, and a closed one
    // would be gone until restart.
    window.focus = false;
    window.focusable = false;
    window.closable = false;
    return window;
}

}
