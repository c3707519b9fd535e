#include "core/settings/keyring_or_file_store.hpp"
#include "core/settings/settings_store.hpp"
#include "headless/in_memory_credential_store.hpp"
#include "support/log_capture.hpp"
#include "support/temp_settings_home.hpp"

#include <gtest/gtest.h>

namespace tessaryn {
namespace {

    using headless::InMemoryCredentialStore;
    using platform::CredentialProblem;
    using test_support::LogCapture;
    using test_support::TempSettingsHome;

    constexpr auto ALLOWED = platform::UnlockPrompt::Allowed;

    struct Stores {
        std::shared_ptr<InMemoryCredentialStore> keyring { std::make_shared<InMemoryCredentialStore>() };
        std::shared_ptr<SecretsFileStore> file { std::make_shared<SecretsFileStore>() };
        KeyringOrFileStore chosen { keyring, file };

        void keyring_away(bool away)
        {
            keyring->read_problem = away ? std::optional(CredentialProblem::Away) : std::nullopt;
            keyring->write_problem = keyring->read_problem;
        }
    };

    // The keyring goes away, a key is saved, the keyring comes back: the key is read from
    // the keyring and the file holding it is gone.
    TEST(KeyringOrFileStore, AKeySavedWhileTheKeyringWasAwayMovesHomeWhenItIsBack)
    {
        TempSettingsHome home;
        Stores stores;
        LogCapture logs;
        stores.keyring_away(true);
        ASSERT_TRUE(stores.chosen.set("openai_api_key", "sk-saved-in-outage", ALLOWED));
        EXPECT_EQ(*stores.file->get("openai_api_key"), "sk-saved-in-outage");
        EXPECT_EQ(*stores.chosen.get("openai_api_key"), "sk-saved-in-outage");
        EXPECT_EQ(logs.messages(),
            (std::vector<std::string> { "No Secret Service on the session bus: secrets are kept in "
                + secrets_file_path().string() + ", readable by this user only" }))
            << "said once, not at every use";

        stores.keyring_away(false);
        logs.clear();
        EXPECT_EQ(*stores.chosen.get("openai_api_key"), "sk-saved-in-outage");
        EXPECT_EQ(stores.keyring->entry("openai_api_key"), "sk-saved-in-outage");
        EXPECT_FALSE(std::filesystem::exists(secrets_file_path())) << "emptied, the file is removed";
        EXPECT_EQ(logs.messages(),
            (std::vector<std::string> { "The keyring is on the session bus again: secrets are kept there",
                "Moved openai_api_key from " + secrets_file_path().string() + " into the keyring" }));
        EXPECT_FALSE(logs.mentions("sk-saved"));
    }

    TEST(KeyringOrFileStore, TheKeyringWinsAndAFileKeyWaitsWhileTheKeyringCannotTakeIt)
    {
        TempSettingsHome home;
        Stores stores;
        stores.keyring_away(true);
        ASSERT_TRUE(stores.chosen.set("openai_api_key", "sk-file", ALLOWED));
        ASSERT_TRUE(stores.chosen.set("anthropic_api_key", "ak-file", ALLOWED));
        stores.keyring_away(false);
        stores.keyring->put("openai_api_key", "sk-keyring");
        stores.keyring->put("mc_refresh_token", "refresh");
        stores.keyring->locked = true;

        LogCapture logs;
        std::string_view const accounts[] { "openai_api_key", "anthropic_api_key", "mc_refresh_token" };
        auto answers = stores.chosen.get_all(accounts);
        EXPECT_EQ(*answers[0], "sk-file") << "the file's key reads while the keyring is locked";
        EXPECT_EQ(*answers[1], "ak-file");
        ASSERT_FALSE(answers[2]) << "a locked entry and no other value: the keyring's problem";
        EXPECT_EQ(answers[2].error().problem, CredentialProblem::Locked);
        EXPECT_EQ(logs.messages(),
            (std::vector<std::string> { "The keyring is on the session bus again: secrets are kept there",
                "The keyring is locked: keys stored there cannot be read until it is unlocked",
                "anthropic_api_key is not in the keyring yet and stays where it is: The keyring is locked" }));
        std::ignore = stores.chosen.get_all(accounts);
        EXPECT_EQ(logs.messages().size(), 4u) << "the lock is said again, the move is retried quietly";

        stores.keyring->locked = false;
        EXPECT_EQ(*stores.chosen.get("openai_api_key"), "sk-keyring") << "the keyring's value wins";
        EXPECT_EQ(*stores.file->get("openai_api_key"), std::nullopt) << "the stale copy is dropped";
        EXPECT_EQ(*stores.chosen.get("anthropic_api_key"), "ak-file");
        EXPECT_EQ(stores.keyring->entry("anthropic_api_key"), "ak-file");
    }

    TEST(KeyringOrFileStore, AKeyringThatIsThereButCannotStoreIsAnErrorNeverTheFile)
    {
        for (auto problem : { CredentialProblem::NoAnswer, CredentialProblem::UnlockCancelled }) {
            TempSettingsHome home;
            Stores stores;
            stores.keyring->write_problem = problem;
            LogCapture logs;
            auto stored = stores.chosen.set("openai_api_key", "sk-new", ALLOWED);
            ASSERT_FALSE(stored);
            EXPECT_EQ(stored.error().problem, problem);
            EXPECT_FALSE(std::filesystem::exists(secrets_file_path()));
            ASSERT_EQ(logs.messages().size(), 1u);
            EXPECT_TRUE(logs.messages()[0].ends_with(": openai_api_key was not saved")) << logs.messages()[0];
        }

        TempSettingsHome home;
        Stores stores;
        stores.keyring_away(true);
        ASSERT_TRUE(stores.chosen.set("mc_refresh_token", "refresh", ALLOWED));
        stores.keyring_away(false);
        stores.keyring->put("mc_refresh_token", "refresh");
        ASSERT_TRUE(stores.chosen.remove("mc_refresh_token"));
        EXPECT_FALSE(stores.keyring->entry("mc_refresh_token"));
        EXPECT_FALSE(std::filesystem::exists(secrets_file_path())) << "removed from both";
    }

}
}
