#include "app/shell_plugins.hpp"
#include "shell/plugins/global_shortcut_plugin.hpp"
#include "shell/plugins/notification_plugin.hpp"
#include "shell/plugins/process_plugin.hpp"
#include "support/inline_app.hpp"
#include "support/reply_catcher.hpp"
#include "updater/updater_plugin.hpp"

#include <gtest/gtest.h>

using namespace tessaryn;
using namespace tessaryn::shell;
using namespace tessaryn::app;
using namespace tessaryn::platform;
using headless::HeadlessApp;
using nlohmann::json;
using test_support::ReplyCatcher;

namespace {

// Sends one call and waits for its answer; fails the test when the plugin does not know it.
Result<json> call(shell::Plugin& plugin, HeadlessApp& app, std::string command, json args = json::object())
{
    ReplyCatcher catcher;
    bool known = plugin.handle(
        app, { .command = std::move(command), .window_label = "main", .args = std::move(args) }, catcher.reply());
    EXPECT_TRUE(known);
    if (!known || !catcher.answered_within(std::chrono::seconds(10)))
        return fail("no answer");
    return catcher.get();
}

class RecordingNotifier final : public Notifier {
public:
    Result<void> show(Notification const& notification) override
    {
        std::lock_guard lock(mutex);
        shown.push_back(notification);
        if (broken)
            return fail("Failed to show the notification: no notification server");
        return {};
    }
    std::mutex mutex;
    std::vector<Notification> shown;
    bool broken { false };
};

}

TEST(ShellPlugins, ComeInTheOrderStartUpRegistersThem)
{
    HeadlessApp app { test_support::EMPTY_INLINE_APP };
    app.set_plugin_config("updater",
        { { "active", true }, { "dialog", false }, { "endpoints", { "https://site.example/updater/latest.json" } },
            { "pubkey", "" } });
    bool backend_made = false;
    auto plugins = make_shell_plugins(std::make_shared<RecordingNotifier>(), [&](shell::AppHandle&) {
        backend_made = true;
        return std::make_shared<headless::RecordingGlobalShortcuts>();
    });
    std::vector<std::string_view> names;
    for (auto const& plugin : plugins) {
        names.push_back(plugin->name());
        auto initialised = plugin->init(app);
        EXPECT_TRUE(initialised) << plugin->name() << ": " << initialised.error().message();
    }
    EXPECT_EQ(names, (std::vector<std::string_view> { "notification", "updater", "process", "global-shortcut" }));
    EXPECT_TRUE(backend_made);
    // The shell hands out the global-shortcut plugin as the application's registry.
    EXPECT_NE(dynamic_cast<shell::GlobalShortcuts*>(plugins[3].get()), nullptr);
}

TEST(GlobalShortcutPlugin, IsTheRegistryOverTheBackendItMakesAtInitialisation)
{
    HeadlessApp app { test_support::EMPTY_INLINE_APP };
    auto backend = std::make_shared<headless::RecordingGlobalShortcuts>();
    GlobalShortcutPlugin plugin([&](shell::AppHandle&) { return backend; });
    shell::Shortcut const space { shell::SHORTCUT_ALT, "Space" };
    EXPECT_FALSE(plugin.register_shortcut(space));
    EXPECT_FALSE(plugin.is_registered(space));

    ASSERT_TRUE(plugin.init(app));
    ASSERT_TRUE(plugin.register_shortcut(space));
    EXPECT_TRUE(backend->is_registered(space));
    EXPECT_EQ(plugin.registered(), std::vector { space });
    ASSERT_TRUE(plugin.unregister_all());
    EXPECT_TRUE(backend->registered().empty());
}

TEST(GlobalShortcutPlugin, RegistersAllOrNoneAndAnswersQueries)
{
    HeadlessApp app { test_support::EMPTY_INLINE_APP };
    GlobalShortcutPlugin plugin(nullptr);
    shell::Shortcut const k { shell::SHORTCUT_CONTROL | shell::SHORTCUT_SHIFT, "KeyK" };
    shell::Shortcut const j { shell::SHORTCUT_ALT, "KeyJ" };

    EXPECT_EQ(*call(plugin, app, "register", { { "shortcuts", { "CommandOrControl+Shift+K", "Alt+J" } } }), nullptr);
    EXPECT_EQ(app.shortcuts().registered(), (std::vector { k, j }));
    EXPECT_EQ(*call(plugin, app, "is_registered", { { "shortcut", "Ctrl+Shift+K" } }), true);

    EXPECT_EQ(*call(plugin, app, "unregister", { { "shortcuts", "Alt+J" } }), nullptr);
    EXPECT_EQ(*call(plugin, app, "is_registered", { { "shortcut", "Alt+J" } }), false);

    // One refused shortcut releases the ones the same call had taken.
    app.shortcuts().refuse({ shell::SHORTCUT_SUPER, "Space" }, "the shortcut is taken by another program");
    auto refused = call(plugin, app, "register", { { "shortcuts", { "Alt+J", "Super+Space" } } });
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message(), "the shortcut is taken by another program");
    EXPECT_EQ(app.shortcuts().registered(), (std::vector { k }));

    ReplyCatcher unused;
    EXPECT_FALSE(plugin.handle(app, { .command = "unregister_all" }, unused.reply()));
}

TEST(GlobalShortcutPlugin, RefusesBadArgumentsBeforeTouchingTheRegistry)
{
    HeadlessApp app { test_support::EMPTY_INLINE_APP };
    GlobalShortcutPlugin plugin(nullptr);
    struct Case {
        char const* command;
        json args;
        char const* error;
    };
    Case const cases[] = {
        { "register", json::object(),
            "invalid args `shortcuts` for command `register`: command register missing required key shortcuts" },
        { "register", { { "shortcuts", { "Alt+J", "Alt+Nope" } } },
            "invalid args `shortcuts` for command `register`: invalid shortcut `Alt+Nope`: unknown key `Nope`" },
        { "register", { { "shortcuts", 5 } },
            "invalid args `shortcuts` for command `register`: expected an accelerator string" },
        { "is_registered", { { "shortcut", json::array() } },
            "invalid args `shortcut` for command `is_registered`: expected an accelerator string" },
        { "unregister", { { "shortcuts", nullptr } },
            "invalid args `shortcuts` for command `unregister`: command unregister missing required key shortcuts" },
    };
    for (auto const& c : cases) {
        auto answer = call(plugin, app, c.command, c.args);
        ASSERT_FALSE(answer) << c.args.dump();
        EXPECT_EQ(answer.error().message(), c.error);
    }
    EXPECT_TRUE(app.shortcuts().registered().empty());
}

TEST(ProcessPlugin, ExitsWithTheGivenCode)
{
    struct Case {
        json args;
        std::optional<int> exit_code;
    };
    Case const cases[] = {
        { { { "code", 3 } }, 3 },
        { json::object(), 0 },
        { { { "code", -1 } }, -1 },
        { { { "code", "3" } }, std::nullopt },
        { { { "code", 1.5 } }, std::nullopt },
        { { { "code", 1LL << 40 } }, std::nullopt },
    };
    for (auto const& c : cases) {
        HeadlessApp app { test_support::EMPTY_INLINE_APP };
        ProcessPlugin plugin(ProcessImage { "/bin/true", { "true" } });
        ReplyCatcher catcher;
        ASSERT_TRUE(plugin.handle(app, { .command = "exit", .args = c.args }, catcher.reply()));
        EXPECT_EQ(app.exit_code(), c.exit_code) << c.args.dump();
        if (!c.exit_code) {
            ASSERT_TRUE(catcher.answered_within(std::chrono::seconds(0)));
            EXPECT_EQ(catcher.get().error().message(), "invalid args `code` for command `exit`: expected an integer");
        }
    }
}

TEST(ProcessPlugin, RestartArmsTheRelaunchOnceThenExits)
{
    HeadlessApp app { test_support::EMPTY_INLINE_APP };
    std::vector<ProcessImage> armed;
    bool refuse = true;
    ProcessPlugin plugin(ProcessImage { "/opt/tessaryn", { "tessaryn", "--flag" } }, [&](ProcessImage const& image) {
        armed.push_back(image);
        return refuse ? Result<void>(fail("Failed to restart: Resource temporarily unavailable (os error 11)"))
                      : Result<void>();
    });

    // A relaunch that cannot be arranged leaves the program running and says why.
    ReplyCatcher failed;
    plugin.handle(app, { .command = "restart" }, failed.reply());
    ASSERT_TRUE(failed.answered_within(std::chrono::seconds(0)));
    EXPECT_FALSE(failed.get());
    EXPECT_FALSE(app.exit_code());

    refuse = false;
    ReplyCatcher first;
    ReplyCatcher second;
    plugin.handle(app, { .command = "restart" }, first.reply());
    plugin.handle(app, { .command = "restart" }, second.reply());
    EXPECT_EQ(app.exit_code(), 0);
    ASSERT_EQ(armed.size(), 2u);
    EXPECT_EQ(armed[1].executable, "/opt/tessaryn");
    EXPECT_EQ(armed[1].arguments, (std::vector<std::string> { "tessaryn", "--flag" }));
    // The page's promise stays open: the program goes away instead.
    EXPECT_FALSE(first.answered_within(std::chrono::seconds(0)));
}

TEST(NotificationPlugin, ShowsNotificationsAndReportsPermissionGranted)
{
    HeadlessApp app { test_support::EMPTY_INLINE_APP };
    auto notifier = std::make_shared<RecordingNotifier>();
    NotificationPlugin plugin(notifier);

    EXPECT_EQ(*call(plugin, app, "is_permission_granted"), true);
    EXPECT_EQ(*call(plugin, app, "request_permission"), "granted");
    EXPECT_EQ(*call(plugin, app, "permission_state"), "granted");

    EXPECT_EQ(
        *call(plugin, app, "notify", { { "options", { { "title", "Tessaryn" }, { "body", "Ready" } } } }), nullptr);
    ASSERT_EQ(notifier->shown.size(), 1u);
    EXPECT_EQ(notifier->shown[0].title, "Tessaryn");
    EXPECT_EQ(notifier->shown[0].body, "Ready");

    notifier->broken = true;
    auto failed = call(plugin, app, "notify", { { "options", { { "title", "T" } } } });
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().message(), "Failed to show the notification: no notification server");

    struct Case {
        json args;
        char const* error;
    };
    Case const refused[] = {
        { json::object(), "invalid args `options` for command `notify`: command notify missing required key options" },
        { { { "options", "hello" } }, "invalid args `options` for command `notify`: expected an object" },
        { { { "options", { { "body", "no title" } } } },
            "invalid args `options` for command `notify`: a notification needs a `title`" },
        { { { "options", { { "title", 1 } } } },
            "invalid args `options` for command `notify`: `title` must be a string" },
    };
    for (auto const& c : refused) {
        auto answer = call(plugin, app, "notify", c.args);
        ASSERT_FALSE(answer);
        EXPECT_EQ(answer.error().message(), c.error);
    }
    EXPECT_EQ(notifier->shown.size(), 2u);
}
