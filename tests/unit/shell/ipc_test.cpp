#include "base/json/bounded_json.hpp"
#include "shell/ipc.hpp"
#include "shell/plugins/event_plugin.hpp"
#include "support/inline_app.hpp"

#include <gtest/gtest.h>

using namespace tessaryn;
using namespace tessaryn::shell;
using nlohmann::json;

namespace {

// A plugin that records every call it is given.
class RecordingPlugin final : public Plugin {
public:
    explicit RecordingPlugin(std::string name, std::vector<std::string>& calls)
        : m_name(std::move(name))
        , m_calls(calls)
    {
    }
    std::string_view name() const override { return m_name; }
    bool handle(AppHandle&, PluginCall const& call, PluginReply reply) override
    {
        m_calls.push_back(m_name + "|" + call.command);
        if (call.command == "twice") {
            reply(json("first"));
            reply(json("second"));
        } else if (call.command == "throws") {
            throw std::runtime_error("boom");
        } else if (call.command == "refuses") {
            reply(std::unexpected(context("taken", Error("grabbed").with_kind("shortcut-taken"))));
        } else if (call.command != "register" && call.command != "unregister_all" && call.command != "set_size") {
            return false;
        } else {
            reply(json(nullptr));
        }
        return true;
    }

private:
    std::string m_name;
    std::vector<std::string>& m_calls;
};

struct Bridge {
    Bridge()
    {
        permissions.grant("plugin:app|version", Grant { true, { "main", "hud" } });
        permissions.grant("plugin:event|listen", Grant { true, { "main", "hud" } });
        permissions.grant("plugin:event|unlisten", Grant { true, { "main", "hud" } });
        permissions.grant("plugin:event|emit", Grant { true, { "main", "hud" } });
        permissions.grant("plugin:global-shortcut|register", Grant { true, { "main", "hud" } });
        permissions.grant("plugin:window|twice", Grant { true, { "main" } });
        permissions.grant("plugin:window|throws", Grant { true, { "main" } });
        permissions.grant("plugin:window|refuses", Grant { true, { "main" } });
        permissions.grant("plugin:window|title", Grant { true, { "main" } });
        permissions.grant("plugin:nosuch|thing", Grant { true, { "main" } });
        auto event = std::make_unique<EventPlugin>();
        events = event.get();
        EXPECT_TRUE(plugins.add(std::move(event)));
        EXPECT_TRUE(plugins.add(std::make_unique<AppPlugin>("Tessaryn", "0.5.1", "com.tessaryn.desktop")));
        EXPECT_TRUE(plugins.add(std::make_unique<RecordingPlugin>("global-shortcut", calls)));
        EXPECT_TRUE(plugins.add(std::make_unique<RecordingPlugin>("window", calls)));
    }

    std::vector<IpcReply> send(std::string_view text, std::string label = "main", bool local = true)
    {
        std::vector<IpcReply> replies;
        router.handle_message(
            text, { std::move(label), local }, [&](IpcReply reply) { replies.push_back(std::move(reply)); });
        return replies;
    }

    IpcReply call(std::string_view command, json args = json::object(), std::string label = "main")
    {
        auto replies = send(json { { "id", 7 }, { "cmd", command }, { "args", args } }.dump(), std::move(label));
        EXPECT_EQ(replies.size(), 1u) << command;
        return replies.empty() ? IpcReply {} : replies.front();
    }

    headless::HeadlessApp app { test_support::EMPTY_INLINE_APP };
    PermissionSet permissions;
    PluginRegistry plugins;
    EventPlugin* events { nullptr };
    std::vector<std::string> calls;
    std::vector<CommandInvocation> commands;
    IpcRouter router { app, permissions, plugins,
        [this](AppHandle&, CommandInvocation const& invocation, PluginReply reply) {
            if (invocation.command != "get_recording_state")
                return false;
            commands.push_back(invocation);
            reply(json(false));
            return true;
        } };
};

}

TEST(IpcRouter, AnswersShellAndProgramCommands)
{
    Bridge bridge;
    auto version = bridge.call("plugin:app|version", json::object(), "hud");
    EXPECT_EQ(version.id, 7u);
    EXPECT_TRUE(version.ok);
    EXPECT_EQ(version.value, "0.5.1");

    auto state = bridge.call("get_recording_state", json::object(), "hud");
    EXPECT_TRUE(state.ok);
    EXPECT_EQ(state.value, false);
    ASSERT_EQ(bridge.commands.size(), 1u);
    EXPECT_EQ(bridge.commands[0].window_label, "hud");

    EXPECT_TRUE(bridge.call("plugin:global-shortcut|register").ok);
}

TEST(IpcRouter, RefusesWhatIsNotGrantedWithoutRunningIt)
{
    Bridge bridge;
    struct Case {
        char const* command;
        char const* label;
        char const* error;
    };
    for (auto const& c : std::initializer_list<Case> {
             { "plugin:window|set_size", "main", "Command plugin:window|set_size not allowed by ACL" },
             { "plugin:window|set_size", "hud", "Command plugin:window|set_size not allowed by ACL" },
             { "plugin:global-shortcut|unregister_all", "main",
                 "Command plugin:global-shortcut|unregister_all not allowed by ACL" },
             { "plugin:window|twice", "hud", "Command plugin:window|twice not allowed by ACL" },
             { "plugin:shell|execute", "main", "Command plugin:shell|execute not allowed by ACL" },
             { "plugin:", "main", "Command plugin: not allowed by ACL" },
             { "get_recordng_state", "main", "Command get_recordng_state not found" },
             { "", "main", "Command  not found" },
             { "plugin:window|title", "main", "Command plugin:window|title not found" },
             { "plugin:nosuch|thing", "main", "Command plugin:nosuch|thing not found" },
         }) {
        auto reply = bridge.call(c.command, json::object(), c.label);
        EXPECT_FALSE(reply.ok) << c.command;
        EXPECT_EQ(reply.value, c.error) << c.command;
    }
    // Only the granted-but-unknown "title" reached a plugin.
    EXPECT_EQ(bridge.calls, std::vector<std::string> { "window|title" });
}

TEST(IpcRouter, PagesOutsideOurSchemeGetNoGrant)
{
    Bridge bridge;
    auto replies = bridge.send(R"({"id":3,"cmd":"plugin:app|version","args":{}})", "main", false);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].value, "Command plugin:app|version not allowed by ACL");
}

TEST(IpcRouter, MalformedMessagesGetAnErrorOrNothing)
{
    Bridge bridge;
    struct Case {
        std::string text;
        bool answered;
    };
    for (auto const& c : std::vector<Case> {
             { "not json", false },
             { "", false },
             { "[1,2]", false },
             { R"({"cmd":"plugin:app|version"})", false },
             { R"({"id":0,"cmd":"plugin:app|version"})", false },
             { R"({"id":-4,"cmd":"plugin:app|version"})", false },
             { R"({"id":1.5,"cmd":"plugin:app|version"})", false },
             { R"({"id":"1","cmd":"plugin:app|version"})", false },
             { R"({"id":1})", true },
             { R"({"id":1,"cmd":42})", true },
             { R"({"id":1,"cmd":"plugin:app|version","args":[]})", true },
             { R"({"id":1,"cmd":"plugin:app|version","args":"x"})", true },
             { std::string(IpcRouter::MAX_MESSAGE_BYTES + 1, ' '), false },
             { R"({"id":1,"cmd":"plugin:window|set_size","args":)" + std::string(100000, '['), false },
         }) {
        auto replies = bridge.send(c.text);
        ASSERT_EQ(replies.size(), c.answered ? 1u : 0u) << c.text.substr(0, 60);
        if (c.answered) {
            EXPECT_FALSE(replies[0].ok);
        }
    }
    EXPECT_TRUE(bridge.calls.empty());
    // Missing args mean {}.
    auto replies = bridge.send(R"({"id":9,"cmd":"plugin:app|version"})");
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].value, "0.5.1");
}

TEST(IpcRouter, EachIdIsAnsweredOnceAndExceptionsBecomeErrors)
{
    Bridge bridge;
    auto twice = bridge.send(R"({"id":5,"cmd":"plugin:window|twice","args":{}})");
    ASSERT_EQ(twice.size(), 1u);
    EXPECT_EQ(twice[0].value, "first");

    auto thrown = bridge.send(R"({"id":6,"cmd":"plugin:window|throws","args":{}})");
    ASSERT_EQ(thrown.size(), 1u);
    EXPECT_FALSE(thrown[0].ok);
    EXPECT_EQ(thrown[0].value, "Command plugin:window|throws failed: boom");
}

TEST(EventPlugin, KeepsThePagesListenerRecord)
{
    Bridge bridge;
    auto first = bridge.call("plugin:event|listen",
        { { "event", "mode-changed" }, { "target", { { "kind", "Any" } } }, { "handler", 3 } }, "hud");
    ASSERT_TRUE(first.ok);
    auto second = bridge.call("plugin:event|listen", { { "event", "recording-state-changed" }, { "handler", 4 } });
    ASSERT_TRUE(second.ok);
    EXPECT_NE(first.value, second.value);
    auto listeners = bridge.events->listeners();
    ASSERT_EQ(listeners.size(), 2u);
    EXPECT_EQ(listeners.at(first.value.get<uint64_t>()).window_label, "hud");

    EXPECT_EQ(bridge.call("plugin:event|unlisten", { { "event", "mode-changed" }, { "eventId", first.value } }).value,
        nullptr);
    // Unknown ids are fine: the listener is gone either way.
    EXPECT_TRUE(bridge.call("plugin:event|unlisten", { { "event", "mode-changed" }, { "eventId", 999 } }).ok);
    EXPECT_EQ(bridge.events->listeners().size(), 1u);

    auto missing = bridge.call("plugin:event|listen", { { "handler", 1 } });
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.value, "invalid args `event` for command `listen`: command listen missing required key event");
    EXPECT_FALSE(bridge.call("plugin:event|unlisten", { { "event", "x" }, { "eventId", "1" } }).ok);

    EXPECT_TRUE(bridge.call("plugin:event|emit", { { "event", "open-settings" } }).ok);
    ASSERT_EQ(bridge.app.payloads("open-settings").size(), 1u);
    EXPECT_EQ(bridge.app.payloads("open-settings")[0], nullptr);
}

// The page tells a refusal by its kind, which the outermost message keeps from its cause.
TEST(IpcRouter, ARefusalCarriesItsErrorsKind)
{
    Bridge bridge;
    auto refused = bridge.call("plugin:window|refuses");
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.value, "taken");
    EXPECT_EQ(refused.kind, "shortcut-taken");
    EXPECT_EQ(resolve_script(refused),
        R"(window.__TESSARYN_IPC__&&window.__TESSARYN_IPC__.resolve(7,false,"taken","shortcut-taken");)");
    EXPECT_EQ(event_script("paste-error", json("Failed to write to clipboard"), "paste-failed"),
        R"(window.__TESSARYN_IPC__&&window.__TESSARYN_IPC__.event("paste-error","Failed to write to clipboard","paste-failed");)");
    EXPECT_TRUE(bridge.call("plugin:window|throws").kind.empty());
}

TEST(PageScripts, CarryJsonSafely)
{
    EXPECT_EQ(resolve_script({ 4, true, json("0.5.1") }),
        R"(window.__TESSARYN_IPC__&&window.__TESSARYN_IPC__.resolve(4,true,"0.5.1");)");
    EXPECT_EQ(resolve_script({ 5, false, json("Command x not found") }),
        R"(window.__TESSARYN_IPC__&&window.__TESSARYN_IPC__.resolve(5,false,"Command x not found");)");
    EXPECT_EQ(event_script("mode-changed", json("</script>\"")),
        R"(window.__TESSARYN_IPC__&&window.__TESSARYN_IPC__.event("mode-changed","</script>\"");)");
    EXPECT_EQ(event_script("open-settings", json(nullptr)),
        R"(window.__TESSARYN_IPC__&&window.__TESSARYN_IPC__.event("open-settings",null);)");
    // Objects reach the page with their members in the order they were set.
    nlohmann::ordered_json status { { "signed_in", false }, { "email", "" }, { "enabled", false } };
    EXPECT_EQ(resolve_script({ 6, true, status }),
        R"(window.__TESSARYN_IPC__&&window.__TESSARYN_IPC__.resolve(6,true,{"signed_in":false,"email":"","enabled":false});)");
    nlohmann::ordered_json progress { { "bytes_downloaded", 0 }, { "total_bytes", 9 }, { "phase", "starting" } };
    EXPECT_EQ(event_script("whisper-model-download-progress", progress),
        R"(window.__TESSARYN_IPC__&&window.__TESSARYN_IPC__.event("whisper-model-download-progress",{"bytes_downloaded":0,"total_bytes":9,"phase":"starting"});)");
    // Invalid UTF-8 from a payload never throws.
    EXPECT_EQ(event_script("x", json(std::string("a\xff"))),
        "window.__TESSARYN_IPC__&&window.__TESSARYN_IPC__.event(\"x\",\"a\xEF\xBF\xBD\");");
}

TEST(PluginRegistry, RefusesDuplicateNames)
{
    PluginRegistry registry;
    std::vector<std::string> calls;
    EXPECT_TRUE(registry.add(std::make_unique<RecordingPlugin>("updater", calls)));
    auto again = registry.add(std::make_unique<RecordingPlugin>("updater", calls));
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error().message(), "Plugin updater registered twice");
    EXPECT_FALSE(registry.add(nullptr));
    EXPECT_EQ(split_shell_command("plugin:a|b|c")->command, "b|c");
    EXPECT_FALSE(split_shell_command("plugin:ab"));
    EXPECT_FALSE(split_shell_command("app|version"));
}

TEST(IpcRouter, AnswersMessagesNestedBeyondTheDepthLimit)
{
    Bridge bridge;
    std::string deep = std::string(100000, '[') + std::string(100000, ']');
    auto emitted
        = bridge.send(R"({"id":9,"cmd":"plugin:event|emit","args":{"event":"open-settings","payload":)" + deep + "}}");
    ASSERT_EQ(emitted.size(), 1u);
    EXPECT_EQ(emitted[0].id, 9u);
    EXPECT_FALSE(emitted[0].ok);
    EXPECT_EQ(emitted[0].value, "invalid args `payload` for command `emit`: recursion limit exceeded");
    EXPECT_TRUE(bridge.app.payloads("open-settings").empty());

    // A program command gets its arguments, cut off where they became too deep.
    auto routed = bridge.send(R"({"id":10,"cmd":"get_recording_state","args":{"x":)" + deep + "}}");
    ASSERT_EQ(routed.size(), 1u);
    EXPECT_TRUE(routed[0].ok);
    ASSERT_EQ(bridge.commands.size(), 1u);
    EXPECT_TRUE(bounded::holds_too_deep(bridge.commands[0].args));
}
