// The credential store against the real GNOME keyring in the states a user meets: locked
// (its unlock prompt is gcr's real prompter on the test display, answered with xdotool as
// a person would), and a keyring that owns its bus name but answers nothing (the real
// daemon, stopped). Runs inside scripts/test-env -c dbus,x11,keyring.

#include "core/settings/keyring_or_file_store.hpp"
#include "core/settings/settings_store.hpp"
#include "platform/linux/dbus/secret_service_store.hpp"
#include "support/log_capture.hpp"
#include "support/temp_settings_home.hpp"

#include <fmt/format.h>
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <thread>

namespace tessaryn {
namespace {

    using platform::CredentialProblem;
    using platform::UnlockPrompt;
    using platform::linux_impl::SecretServiceStore;
    using namespace std::chrono_literals;

    constexpr char const* PROMPT_TITLE = "Unlock Login Keyring";

    int run(std::string const& command)
    {
        return std::system(command.c_str());
    }

    bool prompt_is_open()
    {
        return run(fmt::format("xdotool search --onlyvisible --name '{}' >/dev/null 2>&1", PROMPT_TITLE)) == 0;
    }

    // Waits (up to 20 s) for the unlock prompt, then types into it as a person would, again
    // while it stays open: keys sent while it is still mapping can go nowhere.
    bool answer_prompt(std::string const& keys)
    {
        for (int attempt = 0; attempt < 10; ++attempt) {
            // Typed through XTest to the focused window: keys sent to a window directly are
            // ignored by GTK.
            if (run(fmt::format("w=$(timeout 20 xdotool search --sync --onlyvisible --name '{}' | head -1) && "
                                "xdotool windowactivate --sync \"$w\" && xdotool key --delay 30 {}",
                    PROMPT_TITLE, keys))
                != 0)
                return false;
            for (int wait = 0; wait < 20 && prompt_is_open(); ++wait)
                std::this_thread::sleep_for(100ms);
            if (!prompt_is_open())
                return true;
        }
        return false;
    }

    bool lock_login_keyring()
    {
        return run("dbus-send --session --type=method_call --print-reply --dest=org.freedesktop.secrets "
                   "/org/freedesktop/secrets org.freedesktop.Secret.Service.Lock "
                   "array:objpath:/org/freedesktop/secrets/collection/login >/dev/null")
            == 0;
    }

    // The process that owns the Secret Service name, asked of the bus.
    pid_t keyring_pid()
    {
        GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
        GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
            "org.freedesktop.DBus", "GetConnectionUnixProcessID", g_variant_new("(s)", "org.freedesktop.secrets"),
            G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
        g_object_unref(bus);
        if (!reply)
            return -1;
        guint32 pid = 0;
        g_variant_get(reply, "(u)", &pid);
        g_variant_unref(reply);
        return static_cast<pid_t>(pid);
    }

    class KeyringStates : public testing::Test {
    protected:
        void SetUp() override
        {
            if (!std::getenv("DBUS_SESSION_BUS_ADDRESS") || !std::getenv("DISPLAY"))
                GTEST_FAIL() << "run inside scripts/test-env -c dbus,x11,keyring";
        }
    };

    TEST_F(KeyringStates, ALockedKeyringShowsKeysAsStoredButLockedAndPromptsOnlyForTheUsersOwnChange)
    {
        test_support::TempSettingsHome home;
        SecretServiceStore keyring;
        ASSERT_TRUE(keyring.set("openai_api_key", "sk-locked-away-0123", UnlockPrompt::Never));
        ASSERT_TRUE(lock_login_keyring());

        // Lookups never prompt: a stored key is Locked, a missing one is simply missing.
        auto stored = keyring.get("openai_api_key");
        ASSERT_FALSE(stored);
        EXPECT_EQ(stored.error().problem, CredentialProblem::Locked);
        EXPECT_EQ(*keyring.get("anthropic_api_key"), std::nullopt);
        auto quiet = keyring.set("anthropic_api_key", "ak-new", UnlockPrompt::Never);
        ASSERT_FALSE(quiet);
        EXPECT_EQ(quiet.error().problem, CredentialProblem::Locked);
        EXPECT_FALSE(prompt_is_open());

        // The settings see a stored but locked key, not a missing one.
        KeyringOrFileStore chosen(std::make_shared<SecretServiceStore>());
        auto snapshot = load_settings_snapshot(chosen);
        EXPECT_EQ(snapshot.config.openai_api_key, "");
        EXPECT_EQ(snapshot.reading(&Config::openai_api_key), SecretReading::Locked);
        EXPECT_FALSE(prompt_is_open());

        // Saving a key is the user's own change: the real prompt comes; Cancel says so.
        test_support::LogCapture logs;
        auto cancelled = std::async(std::launch::async, [&] {
            return update_settings(chosen, "Failed to write config",
                [](Config& config) { config.anthropic_api_key = "ak-typed-by-the-user"; });
        });
        ASSERT_TRUE(answer_prompt("Escape"));
        ASSERT_EQ(cancelled.wait_for(20s), std::future_status::ready);
        auto refused = cancelled.get();
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().message(), "Failed to write config: the keyring unlock was cancelled");
        EXPECT_EQ(logs.messages(),
            (std::vector<std::string> { "The keyring unlock was cancelled: anthropic_api_key was not saved" }));
        EXPECT_FALSE(home.read_config()) << "nothing written";

        // Unlocked through the prompt, the save goes through and the locked key reads again.
        auto unlocked = std::async(std::launch::async, [&] {
            return update_settings(chosen, "Failed to write config",
                [](Config& config) { config.anthropic_api_key = "ak-typed-by-the-user"; });
        });
        ASSERT_TRUE(answer_prompt("t e s t minus k e y r i n g Return"));
        ASSERT_EQ(unlocked.wait_for(20s), std::future_status::ready);
        ASSERT_TRUE(unlocked.get());
        EXPECT_EQ(*keyring.get("anthropic_api_key"), "ak-typed-by-the-user");
        EXPECT_EQ(*keyring.get("openai_api_key"), "sk-locked-away-0123");
        ASSERT_TRUE(keyring.remove("openai_api_key"));
        ASSERT_TRUE(keyring.remove("anthropic_api_key"));
    }

    // A bound of 3 s per exchange; the check allows far more so a loaded machine does not
    // fail it: without a bound the call would wait D-Bus's 25 s, or for ever.
    TEST_F(KeyringStates, AKeyringThatOwnsItsNameButAnswersNothingIsReportedWithinItsBound)
    {
        test_support::TempSettingsHome home;
        pid_t daemon = keyring_pid();
        ASSERT_GT(daemon, 0);
        ASSERT_EQ(::kill(daemon, SIGSTOP), 0);
        struct Resume {
            pid_t pid;
            ~Resume() { ::kill(pid, SIGCONT); }
        } resume { daemon };

        KeyringOrFileStore chosen(std::make_shared<SecretServiceStore>());
        auto started = std::chrono::steady_clock::now();
        auto snapshot = load_settings_snapshot(chosen);
        auto took = std::chrono::steady_clock::now() - started;
        EXPECT_EQ(snapshot.reading(&Config::openai_api_key), SecretReading::NoAnswer);
        EXPECT_EQ(snapshot.reading(&Config::mc_refresh_token), SecretReading::NoAnswer);
        EXPECT_LT(took, 12s) << "one bound for the whole read, not one per key";

        auto saved = update_settings(
            chosen, "Failed to write config", [](Config& config) { config.openai_api_key = "sk-unsaved"; });
        ASSERT_FALSE(saved);
        EXPECT_EQ(saved.error().message(), "Failed to write config: the keyring did not answer");
        EXPECT_FALSE(std::filesystem::exists(secrets_file_path())) << "a silent keyring is no reason for the file";
    }

}
}
