#include "platform/linux/wayland/session_layers.hpp"

#include <gtest/gtest.h>

namespace tessaryn::platform::wayland {
namespace {

    TEST(DesktopSession, DetectedFromTheSessionVariables)
    {
        struct Case {
            SessionVariables variables;
            SessionKind expected;
        };
        Case const cases[] = {
            { { "wayland-1", "wayland", "" }, SessionKind::Wayland },
            // XWayland next to the compositor: still a Wayland session.
            { { "wayland-0", "wayland", ":0" }, SessionKind::Wayland },
            // A compositor started from a text console, the session type left at "tty".
            { { "wayland-1", "tty", "" }, SessionKind::Wayland },
            // GTK finds the default socket when only the type says so.
            { { "", "Wayland", "" }, SessionKind::Wayland },
            { { "", "x11", ":0" }, SessionKind::X11 },
            { { "", "", ":1" }, SessionKind::X11 },
            { { "", "tty", "" }, SessionKind::X11 },
            { { "", "", "" }, SessionKind::X11 },
        };
        for (auto const& c : cases)
            EXPECT_EQ(detect_session(c.variables), c.expected)
                << "WAYLAND_DISPLAY=" << c.variables.wayland_display << " XDG_SESSION_TYPE=" << c.variables.session_type
                << " DISPLAY=" << c.variables.x11_display;
    }

    TEST(CompositorOffer, EitherDataControlProtocolCounts)
    {
        auto sway = offer_from_globals({ "wl_compositor", "wl_seat", "zwlr_layer_shell_v1",
            "zwp_virtual_keyboard_manager_v1", "zwlr_data_control_manager_v1", "zwlr_foreign_toplevel_manager_v1" });
        EXPECT_TRUE(sway.virtual_keyboard && sway.data_control && sway.layer_shell && sway.foreign_toplevel);
        EXPECT_TRUE(offer_from_globals({ "ext_data_control_manager_v1" }).data_control);
        auto gnome = offer_from_globals({ "wl_compositor", "wl_seat", "xdg_wm_base", "gtk_shell1" });
        EXPECT_FALSE(gnome.virtual_keyboard || gnome.data_control || gnome.layer_shell || gnome.foreign_toplevel);
    }

    TEST(SessionLayers, X11KeepsItsLayersWhateverElseIsThere)
    {
        SessionFacts facts;
        facts.session = SessionKind::X11;
        facts.wl_copy = true;
        auto layers = choose_layers(facts);
        EXPECT_EQ(layers.keys, KeyLayer::X11);
        EXPECT_EQ(layers.keystroke, KeystrokeLayer::XTest);
        EXPECT_EQ(layers.clipboard, ClipboardLayer::Gtk);
        EXPECT_EQ(layers.front_app, FrontAppLayer::X11);
        EXPECT_EQ(layers.hud, HudLayer::X11Window);
    }

    TEST(SessionLayers, WaylandTakesWhatTheCompositorOffersAndTheHelpersReach)
    {
        CompositorOffer everything { true, true, true, true };
        struct Case {
            char const* name;
            CompositorOffer offer;
            bool xwayland, wl_copy;
            KeyLayer keys;
            KeystrokeLayer keystroke;
            ClipboardLayer clipboard;
            HudLayer hud;
        };
        CompositorOffer kwin { false, true, true, false };
        Case const cases[] = {
            { "wlroots with wl-copy", everything, false, true, KeyLayer::None, KeystrokeLayer::VirtualKeyboard,
                ClipboardLayer::DataControl, HudLayer::LayerShell },
            { "wlroots without wl-copy, with XWayland", everything, true, false, KeyLayer::XWayland,
                KeystrokeLayer::VirtualKeyboard, ClipboardLayer::GtkWhileFocused, HudLayer::LayerShell },
            { "KWin", kwin, true, true, KeyLayer::XWayland, KeystrokeLayer::Portal, ClipboardLayer::DataControl,
                HudLayer::LayerShell },
            // GNOME: every window shown takes the focus, and only the focused client sets the clipboard.
            { "GNOME with wl-copy", {}, false, true, KeyLayer::None, KeystrokeLayer::Portal,
                ClipboardLayer::WlCopyWindow, HudLayer::Hidden },
            { "GNOME without wl-copy", {}, false, false, KeyLayer::None, KeystrokeLayer::Portal,
                ClipboardLayer::GtkWhileFocused, HudLayer::Hidden },
        };
        for (auto const& c : cases) {
            SessionFacts facts { SessionKind::Wayland, c.offer, c.xwayland, c.wl_copy, true };
            auto layers = choose_layers(facts);
            EXPECT_EQ(layers.keys, c.keys) << c.name;
            EXPECT_EQ(layers.keystroke, c.keystroke) << c.name;
            EXPECT_EQ(layers.clipboard, c.clipboard) << c.name;
            EXPECT_EQ(layers.hud, c.hud) << c.name;
            EXPECT_EQ(layers.front_app, c.offer.foreign_toplevel ? FrontAppLayer::ForeignToplevel : FrontAppLayer::None)
                << c.name;
        }
    }

    // The session says it is Wayland and no compositor answers: GTK runs on XWayland.
    TEST(SessionLayers, WithoutACompositorGtkKeepsItsX11Clipboard)
    {
        SessionFacts facts { SessionKind::Wayland, {}, true, true, false };
        auto layers = choose_layers(facts);
        EXPECT_EQ(layers.clipboard, ClipboardLayer::Gtk);
        EXPECT_EQ(layers.hud, HudLayer::PlainWindow);
        EXPECT_EQ(layers.keystroke, KeystrokeLayer::Portal);
    }

    TEST(SessionLayers, TheLogLineNamesEveryLayer)
    {
        SessionFacts facts { SessionKind::Wayland, { true, true, true, false }, false, true, true };
        EXPECT_EQ(describe_layers(choose_layers(facts)),
            "Desktop session: wayland; trigger: portal GlobalShortcuts, else none, tessaryn --toggle; paste keystroke: "
            "virtual keyboard; "
            "clipboard: data-control (wl-copy); front app: none; HUD: layer-shell overlay");
    }

}
}
