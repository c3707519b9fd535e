// The tray the program shows on each kind of desktop: a StatusNotifierItem with a watcher on
// the session bus (our own host drives it), the XEmbed icon with an X11 tray manager only
// (app_e2e_test.cpp), none at all, and either of them coming after the program.

#include "app_process.hpp"
#include "e2e_helpers.hpp"
#include "sni_host.hpp"
#include "xembed_tray_host.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>

using namespace tessaryn::e2e;
using namespace std::chrono_literals;
using nlohmann::json;

namespace {

class TrayTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY") || !std::getenv("DBUS_SESSION_BUS_ADDRESS"))
            GTEST_SKIP() << "needs a display and a session bus (scripts/test.d/50-e2e.sh provides them)";
        ASSERT_FALSE(xembed_manager_present()) << "these cases expect no X11 tray manager";
    }
};

bool is_started_line(std::string const& line)
{
    return contains(line, "Tessaryn started");
}

std::vector<std::string> labels_of(std::vector<MenuNode> const& nodes)
{
    std::vector<std::string> labels;
    for (auto const& node : nodes)
        labels.push_back(node.properties.value("type", "") == "separator" ? "---" : node.properties.value("label", ""));
    return labels;
}

// The labels of the Mode submenu's items that carry the mark.
std::vector<std::string> checked_modes(MenuNode const& root)
{
    std::vector<std::string> checked;
    for (auto const& item : root.children.at(0).children) {
        if (item.properties.value("toggle-state", 0) == 1)
            checked.push_back(item.properties.value("label", ""));
    }
    return checked;
}

MenuNode const* find_item(MenuNode const& node, std::string const& label)
{
    if (node.properties.value("label", "") == label)
        return &node;
    for (auto const& child : node.children) {
        if (auto const* found = find_item(child, label))
            return found;
    }
    return nullptr;
}

std::string saved_default_mode(std::filesystem::path const& folder)
{
    std::ifstream file(folder / "config.json");
    auto config = json::parse(file, nullptr, false);
    return config.is_object() ? config.value("default_mode", "") : "";
}

}

TEST_F(TrayTest, StatusNotifierItemRegistersAndItsHostDrivesTheMenu)
{
    SniHost host;
    ASSERT_TRUE(host.owns_watcher_name());
    auto variables = environment("info");
    AppProcess app(TESSARYN_E2E_HOST_BINARY, variables);
    auto item = host.wait_for_item(10s);
    ASSERT_TRUE(item) << "the item did not register with the watcher";
    // A host may read the menu as soon as the item registers, while start-up goes on.
    EXPECT_TRUE(host.menu_layout(*item)) << "no menu right after the registration";
    ASSERT_TRUE(app.wait_for_error(is_started_line));
    EXPECT_TRUE(app.wait_for_error(
        [](auto const& line) { return contains(line, "✅ Tray icon registered (id: TrayIconId(\"main\"))"); }, 1s));

    // What a host reads to show the icon.
    EXPECT_EQ(host.string_property(*item, "Category"), "ApplicationStatus");
    EXPECT_EQ(host.string_property(*item, "Status"), "Active");
    EXPECT_EQ(host.string_property(*item, "Menu"), "/MenuBar");
    GVariant* is_menu = host.property(*item, "ItemIsMenu");
    ASSERT_TRUE(is_menu);
    EXPECT_FALSE(g_variant_get_boolean(is_menu));
    g_variant_unref(is_menu);
    GVariant* pixmaps = host.property(*item, "IconPixmap");
    ASSERT_TRUE(pixmaps);
    ASSERT_GT(g_variant_n_children(pixmaps), 0u);
    for (size_t i = 0; i < g_variant_n_children(pixmaps); ++i) {
        int width = 0, height = 0;
        GVariant* bytes = nullptr;
        g_variant_get_child(pixmaps, i, "(ii@ay)", &width, &height, &bytes);
        EXPECT_EQ(g_variant_n_children(bytes), static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
        g_variant_unref(bytes);
    }
    g_variant_unref(pixmaps);

    // The tooltip names the hotkey and follows a change of it.
    // The main page listens once it has reported its start-up checks.
    ASSERT_TRUE(wait_for_report(
        app, [](json const& payload) { return payload.contains("checks") && payload.value("view", "") == "main"; }));
    auto tooltip = host.tooltip_title(*item);
    ASSERT_TRUE(tooltip);
    EXPECT_TRUE(tooltip->starts_with("Tessaryn · ") && tooltip->ends_with(" to dictate")) << *tooltip;
    auto const tooltip_signals = host.signal_count("NewToolTip");
    app.send(
        R"(emit e2e-invoke {"view":"main","cmd":"set_hotkey","args":{"newHotkey":{"kind":"combo","modifiers":["ctrl","shift"],"key":"K"}}})");
    auto answer
        = wait_for_report(app, [](json const& payload) { return payload.value("invoked", "") == "set_hotkey"; });
    ASSERT_TRUE(answer);
    EXPECT_EQ((*answer)["ok"], true) << answer->dump();
    EXPECT_TRUE(wait_until([&] { return host.signal_count("NewToolTip") > tooltip_signals; }));
    EXPECT_EQ(host.tooltip_title(*item), "Tessaryn · Ctrl+Shift+K to dictate");

    // With a tray, closing main hides it; Activate (a left click) shows and focuses it.
    auto main = wait_for_window("Tessaryn", [](auto const& window) { return is_mapped(window); });
    ASSERT_TRUE(main);
    app.send("close main");
    ASSERT_TRUE(wait_until([&] { return !is_mapped(*main); }));
    EXPECT_TRUE(app.running());
    ASSERT_TRUE(host.call_item(*item, "Activate", g_variant_new("(ii)", 0, 0)));
    EXPECT_TRUE(wait_until([&] { return is_mapped(*main); }));
    EXPECT_TRUE(wait_until([&] { return active_window() == std::stoul(main->id, nullptr, 16); }))
        << "active window " << active_window() << ", main " << main->id;

    // The menu: the Mode submenu of twelve radio items, then the three plain items.
    auto layout = host.menu_layout(*item);
    ASSERT_TRUE(layout);
    EXPECT_EQ(labels_of(layout->children),
        (std::vector<std::string> { "Mode", "---", "Open Tessaryn", "Settings", "---", "Quit Tessaryn" }));
    ASSERT_FALSE(layout->children.empty());
    auto const& modes = layout->children.front();
    EXPECT_EQ(modes.properties.value("children-display", ""), "submenu");
    EXPECT_EQ(labels_of(modes.children),
        (std::vector<std::string> { "Raw Transcript", "Clean Text", "Eloquence", "Book Description", "Tweet Thread",
            "Prompt Builder", "Tech Support", "Social Post", "Email Draft", "Marketing Copy", "Founder Mode",
            "Poetry / Bars" }));
    for (auto const& mode : modes.children)
        EXPECT_EQ(mode.properties.value("toggle-type", ""), "radio") << mode.properties.dump();
    EXPECT_EQ(checked_modes(*layout), std::vector<std::string> { "Clean Text" });

    // Choosing a mode through the host's Event moves the mode, the mark and the saved default.
    auto const* email = find_item(*layout, "Email Draft");
    ASSERT_TRUE(email);
    EXPECT_EQ(host.menu_event(*item, email->id, "clicked"), std::nullopt);
    EXPECT_TRUE(app.wait_for_output([](auto const& line) { return line == "EVENT mode-changed \"email-draft\""; }));
    EXPECT_TRUE(wait_until([&] {
        auto now = host.menu_layout(*item);
        return now && checked_modes(*now) == std::vector<std::string> { "Email Draft" };
    }));
    EXPECT_EQ(saved_default_mode(settings_folder(variables)), "email-draft");
    auto const reports = app.output_count();
    app.send(R"(emit e2e-invoke {"view":"main","cmd":"get_current_mode","args":{}})");
    auto mode = wait_for_report(
        app, [](json const& payload) { return payload.value("invoked", "") == "get_current_mode"; }, reports);
    ASSERT_TRUE(mode);
    EXPECT_EQ((*mode)["value"], "email-draft");

    // A mode chosen in a page moves the mark as well.
    app.send(R"(emit e2e-invoke {"view":"main","cmd":"set_current_mode","args":{"modeId":"eloquence"}})");
    EXPECT_TRUE(wait_until([&] {
        auto now = host.menu_layout(*item);
        return now && checked_modes(*now) == std::vector<std::string> { "Eloquence" };
    }));

    // An id the menu never had is refused and changes nothing.
    EXPECT_NE(host.menu_event(*item, 99999, "clicked"), std::nullopt);
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(app.running());

    // "Settings" and "Open Tessaryn" bring the hidden main window back; "Settings" asks the pages too.
    for (auto const* label : { "Settings", "Open Tessaryn" }) {
        app.send("close main");
        ASSERT_TRUE(wait_until([&] { return !is_mapped(*main); })) << label;
        auto const* entry = find_item(*layout, label);
        ASSERT_TRUE(entry) << label;
        auto const output_from = app.output_count();
        EXPECT_EQ(host.menu_event(*item, entry->id, "clicked"), std::nullopt) << label;
        EXPECT_TRUE(wait_until([&] { return is_mapped(*main); })) << label;
        bool const asked = app.wait_for_output([](auto const& line) { return line.starts_with("EVENT open-settings"); },
                                  2s, output_from)
                               .has_value();
        EXPECT_EQ(asked, std::string_view(label) == "Settings") << label;
    }

    // A watcher that leaves and comes back gets the item again.
    auto const registrations = host.registration_count();
    host.release_watcher_name();
    ASSERT_TRUE(host.own_watcher_name());
    auto again = host.wait_for_item(10s, registrations);
    ASSERT_TRUE(again) << "the item did not register again";
    EXPECT_EQ(again->bus_name, item->bus_name);

    auto const* quit = find_item(*layout, "Quit Tessaryn");
    ASSERT_TRUE(quit);
    EXPECT_EQ(host.menu_event(*item, quit->id, "clicked"), std::nullopt);
    EXPECT_EQ(app.wait_for_exit(10s), 0);
}

TEST_F(TrayTest, WithoutAnyTrayNothingClaimsAnIconAndClosingMainQuits)
{
    AppProcess app(TESSARYN_E2E_HOST_BINARY, environment("info"));
    ASSERT_TRUE(app.wait_for_error(is_started_line));
    auto main = wait_for_window("Tessaryn", [](auto const& window) { return is_mapped(window); });
    ASSERT_TRUE(main);

    std::vector<std::string> warnings;
    for (auto const& line : app.error_lines()) {
        EXPECT_FALSE(contains(line, "Tray icon registered")) << line;
        if (contains(line, "tray") && contains(line, " WARN "))
            warnings.push_back(line);
    }
    ASSERT_EQ(warnings.size(), 1u) << testing::PrintToString(warnings);
    EXPECT_TRUE(contains(warnings[0], "No tray icon is shown yet")) << warnings[0];
    EXPECT_TRUE(contains(warnings[0], "StatusNotifierItem")) << warnings[0];
    EXPECT_TRUE(contains(warnings[0], "XEmbed")) << warnings[0];

    app.send("close main");
    EXPECT_EQ(app.wait_for_exit(10s), 0);
}

// The usual order at login: the program's autostart before the panel.
TEST_F(TrayTest, APanelThatStartsAfterTheProgramShowsTheIconAndClosingMainThenHides)
{
    struct Case {
        char const* panel;
        char const* shown;
    };
    for (auto const& c : { Case { "StatusNotifierWatcher",
                               "Tray: StatusNotifierItem, registered with the "
                               "StatusNotifierWatcher that came after the start" },
             Case {
                 "XEmbed tray manager", "Tray: XEmbed icon, docked in the tray manager that came after the start" } }) {
        SCOPED_TRACE(c.panel);
        AppProcess app(TESSARYN_E2E_HOST_BINARY, environment("info"));
        ASSERT_TRUE(app.wait_for_error(is_started_line));
        ASSERT_TRUE(
            app.wait_for_error([](auto const& line) { return contains(line, "No tray icon is shown yet"); }, 1s));
        auto main = wait_for_window("Tessaryn", [](auto const& window) { return is_mapped(window); });
        ASSERT_TRUE(main);

        std::optional<SniHost> watcher;
        std::optional<XEmbedTrayHost> manager;
        if (std::string_view(c.panel) == "StatusNotifierWatcher") {
            watcher.emplace();
            ASSERT_TRUE(watcher->owns_watcher_name());
            auto item = watcher->wait_for_item(10s);
            ASSERT_TRUE(item) << "the item did not register with the watcher that came later";
            EXPECT_TRUE(watcher->menu_layout(*item));
        } else {
            manager.emplace();
            ASSERT_TRUE(manager->ready());
        }
        EXPECT_TRUE(app.wait_for_error([&](auto const& line) { return contains(line, c.shown); }, 10s));

        // Now there is a tray: closing main hides it, as it does with a tray from the start.
        app.send("close main");
        ASSERT_TRUE(wait_until([&] { return !is_mapped(*main); }));
        std::this_thread::sleep_for(300ms);
        EXPECT_TRUE(app.running());
        app.send("tray quit");
        EXPECT_EQ(app.wait_for_exit(10s), 0);
    }
}

TEST_F(TrayTest, AWatcherThatRefusesTheItemLeavesTheXEmbedIconWithAWorkingMenu)
{
    SniHost host(SniHost::Registrations::Refuse);
    ASSERT_TRUE(host.owns_watcher_name());
    XEmbedTrayHost tray_manager;
    ASSERT_TRUE(tray_manager.ready());
    AppProcess app(TESSARYN_E2E_HOST_BINARY, environment("info"));
    ASSERT_TRUE(app.wait_for_error(is_started_line));
    auto chosen = app.wait_for_error([](auto const& line) { return contains(line, "Tray: XEmbed icon"); }, 1s);
    ASSERT_TRUE(chosen);
    EXPECT_TRUE(contains(*chosen, "this watcher takes no items")) << *chosen;
    EXPECT_TRUE(app.wait_for_error(
        [](auto const& line) { return contains(line, "✅ Tray icon registered (id: TrayIconId(\"main\"))"); }, 1s));

    // The given-up item's menu no longer follows the marks: moving them touches only the icon's own.
    for (auto const* mode : { "tweet-thread", "raw" }) {
        app.send(std::string("tray mode:") + mode);
        EXPECT_TRUE(app.wait_for_output(
            [&](auto const& line) { return line == std::string("EVENT mode-changed \"") + mode + "\""; }));
    }
    app.send("tray quit");
    EXPECT_EQ(app.wait_for_exit(10s), 0);
}
