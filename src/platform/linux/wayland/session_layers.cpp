#include "platform/linux/wayland/session_layers.hpp"

#include "platform/linux/wayland/helper_process.hpp"

#include <fmt/format.h>

namespace tessaryn::platform::wayland {

namespace {

    char const* keys_text(KeyLayer layer)
    {
        switch (layer) {
        case KeyLayer::X11:
            return "X11 key grab and XInput2 monitor";
        case KeyLayer::XWayland:
            return "XWayland key grab and monitor (X11 windows only)";
        case KeyLayer::None:
            return "none";
        }
        return "none";
    }

    char const* keystroke_text(KeystrokeLayer layer)
    {
        switch (layer) {
        case KeystrokeLayer::XTest:
            return "XTest";
        case KeystrokeLayer::VirtualKeyboard:
            return "virtual keyboard";
        case KeystrokeLayer::Portal:
            return "portal RemoteDesktop, else none (text stays on the clipboard)";
        }
        return "none";
    }

    char const* front_app_text(FrontAppLayer layer)
    {
        switch (layer) {
        case FrontAppLayer::X11:
            return "active X11 window";
        case FrontAppLayer::ForeignToplevel:
            return "foreign-toplevel";
        case FrontAppLayer::None:
            return "none";
        }
        return "none";
    }

    char const* clipboard_text(ClipboardLayer layer)
    {
        switch (layer) {
        case ClipboardLayer::Gtk:
            return "GTK";
        case ClipboardLayer::DataControl:
            return "data-control (wl-copy)";
        case ClipboardLayer::WlCopyWindow:
            return "wl-copy through a window of its own";
        case ClipboardLayer::GtkWhileFocused:
            return "GTK, only while a Tessaryn window has the focus (install wl-clipboard)";
        }
        return "GTK";
    }

    ClipboardLayer clipboard_layer(SessionFacts const& facts)
    {
        if (facts.wl_copy && facts.offer.data_control)
            return ClipboardLayer::DataControl;
        // GTK runs on XWayland when no compositor answered: an X11 selection.
        if (!facts.compositor)
            return ClipboardLayer::Gtk;
        return facts.wl_copy ? ClipboardLayer::WlCopyWindow : ClipboardLayer::GtkWhileFocused;
    }

    char const* hud_text(HudLayer layer)
    {
        switch (layer) {
        case HudLayer::X11Window:
            return "X11 window";
        case HudLayer::LayerShell:
            return "layer-shell overlay";
        case HudLayer::PlainWindow:
            return "undecorated window";
        case HudLayer::Hidden:
            return "not shown (every window shown here takes the focus)";
        }
        return "undecorated window";
    }

}

SessionLayers choose_layers(SessionFacts const& facts)
{
    SessionLayers layers;
    layers.session = facts.session;
    if (facts.session == SessionKind::X11)
        return layers;
    layers.keys = facts.xwayland ? KeyLayer::XWayland : KeyLayer::None;
    layers.keystroke = facts.offer.virtual_keyboard ? KeystrokeLayer::VirtualKeyboard : KeystrokeLayer::Portal;
    layers.clipboard = clipboard_layer(facts);
    layers.front_app = facts.offer.foreign_toplevel ? FrontAppLayer::ForeignToplevel : FrontAppLayer::None;
    if (facts.offer.layer_shell)
        layers.hud = HudLayer::LayerShell;
    else
        layers.hud = facts.compositor ? HudLayer::Hidden : HudLayer::PlainWindow;
    return layers;
}

std::string describe_layers(SessionLayers const& layers)
{
    return fmt::format("Desktop session: {}; trigger: {}{}, tessaryn --toggle; paste keystroke: {}; clipboard: {}; "
                       "front app: {}; HUD: {}",
        session_name(layers.session), layers.session == SessionKind::Wayland ? "portal GlobalShortcuts, else " : "",
        keys_text(layers.keys), keystroke_text(layers.keystroke), clipboard_text(layers.clipboard),
        front_app_text(layers.front_app), hud_text(layers.hud));
}

SessionFacts probe_session()
{
    auto variables = session_variables_from_environment();
    SessionFacts facts;
    facts.session = detect_session(variables);
    if (facts.session == SessionKind::Wayland) {
        facts.xwayland = !variables.x11_display.empty();
        auto globals = compositor_globals();
        facts.offer = offer_from_globals(globals);
        facts.compositor = !globals.empty();
        facts.wl_copy = helper_available("wl-copy");
    }
    return facts;
}

}
