// The credential store against the real GNOME keyring in the states a user meets: locked
// (its unlock prompt is gcr's real prompter on the test display, answered with xdotool as
// a person would), and a keyring that owns its bus name but answers nothing (the real
// daemon, stopped). Runs inside scripts/test-env -c dbus,x11,keyring.

#include "core/settings/keyring_or_file_store.hpp"
#include "core/settings/settings_store.hpp"
#include "platform/linux/dbus/secret_service_store.hpp"
#include "support/keyring_desktop.hpp"
#include "support/log_capture.hpp"
#include "support/temp_settings_home.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>

namespace tessaryn {
namespace {

    using platform::CredentialProblem;
    using platform::UnlockPrompt;
    using platform::linux_impl::SecretServiceStore;
    using namespace std::chrono_literals;
    using test_support::answer_keyring_prompt;
    using test_support::keyring_prompt_is_open;

    bool lock_login_keyring()
    {
        return std::system("dbus-send --session --type=method_call --print-reply --dest=org.freedesktop.secrets "
                           "/org/freedesktop/secrets org.freedesktop.Secret.Service.Lock "
                           "array:objpath:/org/freedesktop/secrets/collection/login >/dev/null")
            == 0;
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
        EXPECT_FALSE(keyring_prompt_is_open());

        // The settings see a stored but locked key, not a missing one.
        KeyringOrFileStore chosen(std::make_shared<SecretServiceStore>());
        auto snapshot = load_settings_snapshot(chosen);
        EXPECT_EQ(snapshot.config.openai_api_key, "");
        EXPECT_EQ(snapshot.reading(&Config::openai_api_key), SecretReading::Locked);
        EXPECT_FALSE(keyring_prompt_is_open());

        // Saving a key is the user's own change: the real prompt comes; Cancel says so.
        test_support::LogCapture logs;
        auto cancelled = std::async(std::launch::async, [&] {
            return update_settings(chosen, "Failed to write config",
                [](Config& config) { config.anthropic_api_key = "ak-typed-by-the-user"; });
        });
        ASSERT_TRUE(answer_keyring_prompt("Escape"));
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
        ASSERT_TRUE(answer_keyring_prompt("t e s t minus k e y r i n g Return"));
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
        test_support::StoppedKeyring silent;
        ASSERT_TRUE(silent.stopped());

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
