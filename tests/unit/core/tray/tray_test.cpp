#include "base/log/log.hpp"
#include "core/state/app_state.hpp"
#include "core/tray/tray.hpp"
#include "support/inline_app.hpp"

#include <gtest/gtest.h>

using namespace tessaryn;
using tessaryn::headless::HeadlessTray;

namespace {

// The built-in table's ids and labels, in order.
std::array<ModeEntry, 12> const MODE_TABLE { {
    { "raw", "Raw Transcript", "" },
    { "clean-text", "Clean Text", "p" },
    { "eloquence", "Eloquence", "p" },
    { "kdp-description", "Book Description", "p" },
    { "tweet-thread", "Tweet Thread", "p" },
    { "prompt-builder", "Prompt Builder", "p" },
    { "tech-support", "Tech Support", "p" },
    { "social-post", "Social Post", "p" },
    { "email-draft", "Email Draft", "p" },
    { "marketing-copy", "Marketing Copy", "p" },
    { "founder-mode", "Founder Mode", "p" },
    { "poetry-bars", "Poetry / Bars", "p" },
} };

std::vector<uint8_t> const ICON { 0x89, 'P', 'N', 'G' };

struct TrayFixture {
    TrayFixture()
    {
        app.add_window("main", false);
        app.add_window("hud", false);
        app.managed_state().manage(state);
        services.load_settings = [this] {
            ++settings_reads;
            return config;
        };
        services.persist_mode = [this](std::string_view id) -> Result<void> {
            if (persist_fails)
                return fail("Failed to write default mode to config");
            persisted.emplace_back(id);
            return {};
        };
        services.modes = MODE_TABLE;
        services.icon_png = ICON;
        log::init("info", log::Style::Never);
        log::set_sink([this](log::Level level, std::string_view target, std::string_view message) {
            lines.push_back(fmt::format("{} {} {}", static_cast<int>(level), target, message));
        });
    }
    ~TrayFixture() { log::set_sink({}); }

    HeadlessTray& build()
    {
        auto built = build_tray(app, services);
        EXPECT_TRUE(built) << (built ? "" : built.error().message());
        return *app.tray("main");
    }

    // The 12 check items of the "Mode" submenu.
    std::vector<std::shared_ptr<shell::CheckMenuItem>> mode_items(HeadlessTray& tray)
    {
        std::vector<std::shared_ptr<shell::CheckMenuItem>> items;
        for (auto const& entry : std::get<shell::MenuSubmenu>(tray.config().menu.at(0)).entries)
            items.push_back(std::get<std::shared_ptr<shell::CheckMenuItem>>(entry));
        return items;
    }

    std::vector<std::string> checked(HeadlessTray& tray)
    {
        std::vector<std::string> ids;
        for (auto const& item : mode_items(tray)) {
            if (item->is_checked())
                ids.push_back(item->id());
        }
        return ids;
    }

    std::string current_mode()
    {
        std::lock_guard lock(state->current_mode->mutex);
        return state->current_mode->value;
    }

    headless::HeadlessApp app { test_support::EMPTY_INLINE_APP };
    std::shared_ptr<AppState> state { std::make_shared<AppState>() };
    Config config;
    TrayServices services;
    int settings_reads { 0 };
    bool persist_fails { false };
    std::vector<std::string> persisted;
    std::vector<std::string> lines;
};

}

TEST(Tray, MenuHasTheModeSubmenuThreeItemsAndTwoSeparators)
{
    TrayFixture fixture;
    fixture.config.default_mode = "tweet-thread";
    auto& tray = fixture.build();
    auto const& menu = tray.config().menu;
    ASSERT_EQ(menu.size(), 6u);
    auto const& submenu = std::get<shell::MenuSubmenu>(menu[0]);
    EXPECT_EQ(submenu.label, "Mode");
    EXPECT_TRUE(submenu.enabled);
    EXPECT_TRUE(std::holds_alternative<shell::MenuSeparator>(menu[1]));
    EXPECT_TRUE(std::holds_alternative<shell::MenuSeparator>(menu[4]));
    struct Plain {
        size_t at;
        char const* id;
        char const* label;
    };
    for (auto const& plain : { Plain { 2, "show_window", "Open Tessaryn" }, Plain { 3, "settings", "Settings" },
             Plain { 5, "quit", "Quit Tessaryn" } }) {
        auto const& item = std::get<shell::MenuItem>(menu[plain.at]);
        EXPECT_EQ(item.id, plain.id);
        EXPECT_EQ(item.label, plain.label);
        EXPECT_TRUE(item.enabled);
    }
    auto items = fixture.mode_items(tray);
    ASSERT_EQ(items.size(), 12u);
    for (size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i]->id(), "mode:" + std::string(MODE_TABLE[i].id));
        EXPECT_EQ(items[i]->label(), MODE_TABLE[i].label);
    }
    EXPECT_EQ(fixture.checked(tray), std::vector<std::string> { "mode:tweet-thread" });
    EXPECT_EQ(tray.tooltip(), "Tessaryn · Right Alt to dictate");
    EXPECT_EQ(tray.config().icon_png, ICON);
    EXPECT_FALSE(tray.config().icon_as_template);
    // Once for the mark, once more for the tooltip.
    EXPECT_EQ(fixture.settings_reads, 2);
    EXPECT_EQ(fixture.lines.back(), "3 tessaryn_lib::tray ✅ Tray icon registered (id: TrayIconId(\"main\"))");
}

TEST(Tray, StartMarkFollowsTheSavedMode)
{
    struct Case {
        char const* saved;
        std::vector<std::string> checked;
    };
    for (auto const& c : std::vector<Case> {
             { "", { "mode:clean-text" } },
             { "email-draft", { "mode:email-draft" } },
             { "set-by-a-page", {} },
             { "Raw", {} },
         }) {
        TrayFixture fixture;
        fixture.config.default_mode = c.saved;
        EXPECT_EQ(fixture.checked(fixture.build()), c.checked) << c.saved;
    }
}

TEST(Tray, ModeChangedMovesTheMark)
{
    TrayFixture fixture;
    auto& tray = fixture.build();
    struct Case {
        char const* payload;
        std::vector<std::string> checked;
    };
    for (auto const& c : std::vector<Case> {
             { "\"eloquence\"", { "mode:eloquence" } },
             { "  \"poetry-bars\"\n", { "mode:poetry-bars" } },
             { "\"\"raw\"\"", { "mode:raw" } },
             { "founder-mode", { "mode:founder-mode" } },
             { "\" eloquence\"", {} },
             { "\"no-such-mode\"", {} },
             { "\"Clean-Text\"", {} },
             { "", {} },
         }) {
        // Deliver the raw payload text as the shell would.
        on_mode_changed(fixture.mode_items(tray), c.payload);
        EXPECT_EQ(fixture.checked(tray), c.checked) << c.payload;
    }
    // The listener is registered on the handle: an emitted event moves the mark too.
    ASSERT_TRUE(fixture.app.emit("mode-changed", "tech-support"));
    EXPECT_EQ(fixture.checked(tray), std::vector<std::string> { "mode:tech-support" });
}

TEST(Tray, ChoosingAModeStoresPersistsAndBroadcastsIt)
{
    TrayFixture fixture;
    auto& tray = fixture.build();
    tray.config().on_menu_event(fixture.app, "mode:poetry-bars");
    EXPECT_EQ(fixture.current_mode(), "poetry-bars");
    EXPECT_EQ(fixture.persisted, std::vector<std::string> { "poetry-bars" });
    EXPECT_EQ(fixture.app.payloads("mode-changed"), std::vector<nlohmann::json> { "poetry-bars" });
    EXPECT_EQ(fixture.checked(tray), std::vector<std::string> { "mode:poetry-bars" });
    EXPECT_EQ(fixture.lines.back(), "3 tessaryn_lib::tray Mode set from tray: poetry-bars");

    // A failed write and a failed broadcast are warnings; the mode is changed already.
    fixture.persist_fails = true;
    fixture.app.fail_emits("no event loop");
    tray.config().on_menu_event(fixture.app, "mode:raw");
    EXPECT_EQ(fixture.current_mode(), "raw");
    auto tail = std::vector<std::string>(fixture.lines.end() - 2, fixture.lines.end());
    EXPECT_EQ(tail,
        (std::vector<std::string> {
            "2 tessaryn_lib::tray Failed to persist mode from tray: Failed to write default mode to config",
            "2 tessaryn_lib::tray Failed to broadcast mode-changed from tray: no event loop" }));
}

TEST(Tray, MenuAndIconHandlers)
{
    TrayFixture fixture;
    auto& tray = fixture.build();
    auto main = fixture.app.window("main");

    tray.config().on_menu_event(fixture.app, "settings");
    EXPECT_TRUE(*main->is_visible());
    EXPECT_EQ(main->focus_count(), 1);
    EXPECT_EQ(fixture.app.payloads("open-settings"), std::vector<nlohmann::json> { nullptr });
    EXPECT_EQ(main->calls(), (std::vector<std::string> { "show", "set_focus" }));

    main->clear_calls();
    tray.config().on_menu_event(fixture.app, "show_window");
    tray.config().on_menu_event(fixture.app, "unknown");
    tray.config().on_menu_event(fixture.app, "mode");
    EXPECT_EQ(main->calls(), (std::vector<std::string> { "show", "set_focus" }));
    EXPECT_EQ(fixture.current_mode(), "clean-text");

    using Event = shell::TrayIconEvent;
    main->clear_calls();
    for (auto const& event : { Event { Event::Kind::Click, shell::MouseButton::Right, shell::MouseButtonState::Up },
             Event { Event::Kind::Click, shell::MouseButton::Left, shell::MouseButtonState::Down },
             Event { Event::Kind::DoubleClick, shell::MouseButton::Left, shell::MouseButtonState::Up },
             Event { Event::Kind::Enter, shell::MouseButton::Left, shell::MouseButtonState::Up } })
        tray.config().on_icon_event(tray, event);
    EXPECT_TRUE(main->calls().empty());
    tray.config().on_icon_event(
        tray, Event { Event::Kind::Click, shell::MouseButton::Left, shell::MouseButtonState::Up });
    EXPECT_EQ(main->calls(), (std::vector<std::string> { "show", "set_focus" }));

    EXPECT_FALSE(fixture.app.exit_code());
    tray.config().on_menu_event(fixture.app, "quit");
    EXPECT_EQ(fixture.app.exit_code(), 0);
    EXPECT_EQ(fixture.lines.back(), "3 tessaryn_lib::tray Quit requested from tray");
}

TEST(Tray, ShellFailuresAbortTheBuild)
{
    TrayFixture fixture;
    fixture.app.fail_tray_creation("Failed to decode the tray icon image: no image");
    auto built = build_tray(fixture.app, fixture.services);
    ASSERT_FALSE(built);
    EXPECT_EQ(built.error().message(), "Failed to decode the tray icon image: no image");
}

TEST(TrayTooltip, NamesTheSavedHotkey)
{
    using Bare = HotkeyConfig::BareModifier;
    using Combo = HotkeyConfig::Combo;
    struct Case {
        HotkeyConfig hotkey;
        char const* text;
    };
    for (auto const& c : std::vector<Case> {
             { { Bare { BareModifierKey::RightOption } }, "Tessaryn · Right Alt to dictate" },
             { { Bare { BareModifierKey::LeftOption } }, "Tessaryn · Left Alt to dictate" },
             { { Bare { BareModifierKey::Fn } }, "Tessaryn · Fn to dictate" },
             { { Bare { BareModifierKey::CapsLock } }, "Tessaryn · Caps Lock to dictate" },
             { { Combo { { ComboModifier::Cmd, ComboModifier::Shift }, "K" } }, "Tessaryn · Super+Shift+K to dictate" },
             { { Combo { { ComboModifier::Ctrl, ComboModifier::Option }, "Space" } },
                 "Tessaryn · Ctrl+Alt+Space to dictate" },
             { { Combo { {}, "F5" } }, "Tessaryn · F5 to dictate" },
         })
        EXPECT_EQ(tray_tooltip_for(c.hotkey), c.text);
}
