#include "app/context.hpp"

#include <gtest/gtest.h>

using namespace tessaryn;

TEST(Context, IdentityPackageAndUpdaterConfiguration)
{
    auto context = app::generated_context(nullptr);
    EXPECT_EQ(context.product_name, "Tessaryn");
    EXPECT_EQ(context.version, "0.5.1");
    EXPECT_EQ(context.identifier, "com.tessaryn.desktop");
    EXPECT_EQ(context.package.version, (shell::SemanticVersion { 0, 5, 1 }));
    EXPECT_EQ(context.package.description, "Tessaryn — AI dictation desktop app");
    EXPECT_EQ(context.package.short_name, "tessaryn");
    EXPECT_FALSE(context.content_security_policy);
    EXPECT_EQ(context.frontend_dist, "../dist");
    EXPECT_EQ(context.bundle_icons.size(), 5u);
    EXPECT_EQ(context.default_window_icon.rgba.size(), 4096u);

    auto const& updater = context.plugins.at("updater");
    std::vector<std::string> keys;
    for (auto const& [key, value] : updater.items())
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string> { "active", "dialog", "endpoints", "pubkey" }));
    EXPECT_EQ(updater.at("active"), true);
    EXPECT_EQ(updater.at("dialog"), false);
    ASSERT_EQ(updater.at("endpoints").size(), 1u);
    EXPECT_TRUE(updater.at("endpoints")[0].get<std::string>().ends_with("/updater/latest.json"));
}

TEST(Context, TwoWindowsDifferInExactlyTheListedProperties)
{
    auto context = app::generated_context(nullptr);
    ASSERT_EQ(context.windows.size(), 2u);
    auto const& main = context.windows[0];
    auto const& hud = context.windows[1];

    EXPECT_EQ(main.label, "main");
    EXPECT_EQ(main.url, "index.html");
    EXPECT_EQ(main.title, "Tessaryn");
    EXPECT_EQ(main.width, 440);
    EXPECT_EQ(main.height, 780);
    EXPECT_EQ(main.min_width, 380);
    EXPECT_EQ(main.min_height, 600);
    EXPECT_TRUE(main.resizable && main.visible && main.decorations && main.shadow && main.focus);
    EXPECT_FALSE(main.transparent || main.always_on_top || main.skip_taskbar || main.center);

    EXPECT_EQ(hud.label, "hud");
    EXPECT_EQ(hud.url, "index.html?view=hud");
    EXPECT_EQ(hud.title, "Tessaryn HUD");
    EXPECT_EQ(hud.width, 380);
    EXPECT_EQ(hud.height, 76);
    EXPECT_FALSE(hud.min_width || hud.min_height || hud.max_width || hud.max_height);
    EXPECT_FALSE(hud.resizable || hud.visible || hud.decorations || hud.shadow);
    EXPECT_TRUE(hud.transparent && hud.always_on_top && hud.skip_taskbar && hud.create);
    // A click or the window manager's close must not take the HUD from the dictation.
    EXPECT_FALSE(hud.focus || hud.focusable || hud.closable);

    // Everything else is the same: put the differing fields back and compare the rest.
    auto aligned = hud;
    aligned.label = main.label;
    aligned.url = main.url;
    aligned.title = main.title;
    aligned.width = main.width;
    aligned.height = main.height;
    aligned.min_width = main.min_width;
    aligned.min_height = main.min_height;
    aligned.resizable = main.resizable;
    aligned.transparent = main.transparent;
    aligned.visible = main.visible;
    aligned.decorations = main.decorations;
    aligned.always_on_top = main.always_on_top;
    aligned.skip_taskbar = main.skip_taskbar;
    aligned.shadow = main.shadow;
    aligned.focus = main.focus;
    aligned.focusable = main.focusable;
    aligned.closable = main.closable;
    EXPECT_EQ(aligned.drag_drop_enabled, main.drag_drop_enabled);
    EXPECT_TRUE(main.focusable && main.closable);
    EXPECT_TRUE(aligned.allow_link_preview && aligned.general_autofill_enabled && !aligned.zoom_hotkeys_enabled
        && !aligned.incognito && !aligned.use_https_scheme && !aligned.fullscreen && !aligned.maximized);
}

TEST(Permissions, GrantExactlyTheListedCommandsToBothWindows)
{
    auto catalogues = app::permission_catalogues();
    EXPECT_EQ(catalogues.size(), 15u);
    auto set = app::granted_permissions(catalogues);
    EXPECT_EQ(set.size(), 118u);

    std::map<std::string, int> per_plugin;
    for (auto const& [command, grants] : set.grants()) {
        ASSERT_EQ(grants.size(), 1u) << command;
        EXPECT_EQ(grants[0].windows, (std::vector<std::string> { "main", "hud" }));
        EXPECT_TRUE(grants[0].local_only);
        auto plugin = command.substr(7, command.find('|') - 7);
        ++per_plugin[plugin];
    }
    EXPECT_EQ(per_plugin,
        (std::map<std::string, int> { { "app", 8 }, { "event", 4 }, { "global-shortcut", 3 }, { "image", 5 },
            { "menu", 22 }, { "notification", 16 }, { "path", 8 }, { "process", 2 }, { "resources", 1 }, { "tray", 12 },
            { "updater", 5 }, { "webview", 4 }, { "window", 28 } }));

    shell::CallerOrigin main { "main", true }, hud { "hud", true }, other { "settings", true };
    for (auto const* granted :
        { "plugin:event|listen", "plugin:event|unlisten", "plugin:app|version", "plugin:updater|check",
            "plugin:updater|download_and_install", "plugin:process|restart", "plugin:global-shortcut|register",
            "plugin:window|internal_toggle_maximize", "plugin:menu|set_as_help_menu_for_nsapp" }) {
        EXPECT_TRUE(set.allows(granted, main)) << granted;
        EXPECT_TRUE(set.allows(granted, hud)) << granted;
        EXPECT_FALSE(set.allows(granted, other)) << granted;
    }
    for (auto const* refused :
        { "plugin:window|set_size", "plugin:window|close", "plugin:window|hide", "plugin:webview|create_webview",
            "plugin:global-shortcut|register_all", "plugin:global-shortcut|unregister_all", "plugin:shell|open",
            "plugin:shell|execute", "plugin:app|set_app_theme", "get_recording_state" })
        EXPECT_FALSE(set.allows(refused, main)) << refused;
}
