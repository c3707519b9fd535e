// Every settings writer reached through its page command while the keyring is locked and
// its unlock prompt is refused, with a key an older program left in config.json that
// cannot be moved home yet.

#include "core/settings/settings_store.hpp"
#include "support/fake_key_monitor.hpp"
#include "support/headless_core.hpp"
#include "support/temp_settings_home.hpp"

#include <gtest/gtest.h>

namespace tessaryn {
namespace {

    using test_support::HeadlessCore;
    using test_support::TempSettingsHome;

    std::string const STORED_FILE = R"({"openai_api_key": "", "anthropic_api_key": "", "default_mode": "raw",
        "mc_access_token": "legacy-token", "mc_refresh_token": "", "mc_email": "ann@example.com",
        "use_managed_cloud": true})";

    struct Case {
        char const* command;
        nlohmann::json args;
        // Empty when the writer succeeds.
        std::string error;
        std::function<void(Config const&)> check { [](Config const&) {} };
    };

    TEST(LockedKeyring, OnlyWritersThatSetASecretFailAndTheLegacyKeyIsNeverLost)
    {
        std::vector<Case> const cases {
            { "set_current_mode", { { "modeId", "poetry-bars" } }, "",
                [](Config const& c) { EXPECT_EQ(c.default_mode, "poetry-bars"); } },
            { "set_hotkey", { { "newHotkey", { { "kind", "bare_modifier" }, { "key", "fn" } } } }, "",
                [](Config const& c) {
                    EXPECT_EQ(c.hotkey, HotkeyConfig { HotkeyConfig::BareModifier { BareModifierKey::Fn } });
                } },
            { "complete_onboarding", nlohmann::json::object(), "",
                [](Config const& c) { EXPECT_TRUE(c.has_completed_onboarding); } },
            { "set_use_local_whisper", { { "enabled", true } }, "",
                [](Config const& c) { EXPECT_TRUE(c.use_local_whisper); } },
            { "save_settings", { { "defaultMode", "email-draft" } }, "",
                [](Config const& c) { EXPECT_EQ(c.default_mode, "email-draft"); } },
            { "add_dictionary_term", { { "term", "Tessaryn" } }, "",
                [](Config const& c) { EXPECT_EQ(c.custom_dictionary.size(), 1u); } },
            { "set_dictionary_fuzzy", { { "enabled", false } }, "",
                [](Config const& c) { EXPECT_TRUE(c.dictionary_fuzzy_disabled); } },
            { "set_use_managed_cloud", { { "enabled", false } }, "",
                [](Config const& c) { EXPECT_FALSE(c.use_managed_cloud); } },
            { "save_settings", { { "openaiApiKey", "sk-new-0123456789" } },
                "Failed to write config: the keyring unlock was cancelled" },
            { "save_settings", { { "anthropicApiKey", "ak-new-0123456789" }, { "defaultMode", "x" } },
                "Failed to write config: the keyring unlock was cancelled" },
            { "managed_cloud_sign_out", nlohmann::json::object(),
                "Failed to clear Managed Cloud session: the keyring is locked" },
        };
        for (auto const& c : cases) {
            SCOPED_TRACE(c.command + (" " + c.args.dump()));
            TempSettingsHome home;
            home.write_config(STORED_FILE);
            HeadlessCore core;
            core.app.managed_state().get<PlatformServices>()->key_monitor
                = std::make_shared<test_support::FakeKeyMonitor>();
            core.credentials->put("openai_api_key", "sk-stored-0123456789");
            core.credentials->put("mc_refresh_token", "refresh-stored");
            core.credentials->locked = true;
            core.credentials->unlock_answer = platform::CredentialProblem::UnlockCancelled;

            auto reply = core.invoke(c.command, c.args);
            ASSERT_TRUE(reply);
            if (c.error.empty()) {
                ASSERT_TRUE(*reply) << reply->error();
                auto stored = Config::deserialize(*home.read_config());
                ASSERT_TRUE(stored);
                c.check(*stored);
                EXPECT_EQ(stored->mc_email, "ann@example.com") << "other fields survive";
                EXPECT_EQ(stored->openai_api_key, "");
                EXPECT_EQ(stored->mc_refresh_token, "");
                EXPECT_EQ(stored->mc_access_token, "legacy-token") << "kept where it is, never dropped";
                // save_settings reads the secrets first, and tries to move the legacy key then.
                if (std::string_view(c.command) != "save_settings") {
                    EXPECT_EQ(core.credentials->write_calls(), 0) << "a writer that changes no secret asks nothing";
                }
            } else {
                ASSERT_FALSE(*reply);
                EXPECT_EQ(reply->error(), c.error);
                EXPECT_EQ(home.read_config(), STORED_FILE) << "a failed writer writes nothing";
            }
            EXPECT_EQ(core.credentials->entry("openai_api_key"), "sk-stored-0123456789");
            EXPECT_EQ(core.credentials->entry("mc_refresh_token"), "refresh-stored");
            EXPECT_FALSE(core.credentials->entry("anthropic_api_key"));

            core.credentials->locked = false;
            auto unlocked = load_settings(*core.credentials);
            EXPECT_EQ(unlocked.openai_api_key, "sk-stored-0123456789")
                << "the key is still there once the keyring is unlocked";
            EXPECT_EQ(unlocked.mc_access_token, "legacy-token");
            EXPECT_EQ(core.credentials->entry("mc_access_token"), "legacy-token") << "and the legacy key went home";
            EXPECT_EQ(Config::deserialize(*home.read_config())->mc_access_token, "");
        }
    }

}
}
