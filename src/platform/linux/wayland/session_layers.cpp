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

    char const* hud_text(HudLayer layer)
    {
        switch (layer) {
        case HudLayer::X11Window:
            return "X11 window";
        case HudLayer::LayerShell:
            return "layer-shell overlay";
        case HudLayer::PlainWindow:
            return "undecorated window";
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
    layers.clipboard = facts.offer.data_control && facts.wl_copy ? ClipboardLayer::DataControl : ClipboardLayer::Gtk;
    layers.front_app = facts.offer.foreign_toplevel ? FrontAppLayer::ForeignToplevel : FrontAppLayer::None;
    layers.hud = facts.offer.layer_shell ? HudLayer::LayerShell : HudLayer::PlainWindow;
    return layers;
}

std::string describe_layers(SessionLayers const& layers)
{
    return fmt::format("Desktop session: {}; trigger: {}{}, tessaryn --toggle; paste keystroke: {}; clipboard: {}; "
                       "front app: {}; HUD: {}",
        session_name(layers.session), layers.session == SessionKind::Wayland ? "portal GlobalShortcuts, else " : "",
        keys_text(layers.keys), keystroke_text(layers.keystroke),
        layers.clipboard == ClipboardLayer::DataControl ? "data-control (wl-copy)" : "GTK",
        front_app_text(layers.front_app), hud_text(layers.hud));
}

SessionFacts probe_session()
{
    auto variables = session_variables_from_environment();
    SessionFacts facts;
    facts.session = detect_session(variables);
    if (facts.session == SessionKind::Wayland) {
        facts.offer = offer_from_globals(compositor_globals());
        facts.xwayland = !variables.x11_display.empty();
        facts.wl_copy = helper_available("wl-copy");
    }
    return facts;
}

}
