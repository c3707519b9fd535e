#include "core/settings/settings_store.hpp"
#include "platform/linux/dbus/secret_service_store.hpp"
#include "support/temp_settings_home.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

namespace tessaryn {
namespace {

    using platform::linux_impl::SecretServiceStore;
    constexpr auto NEVER = platform::UnlockPrompt::Never;

    class SecretService : public testing::Test {
    protected:
        void SetUp() override
        {
            if (!std::getenv("DBUS_SESSION_BUS_ADDRESS"))
                GTEST_FAIL() << "run inside scripts/test-env -c dbus,keyring";
        }
    };

    TEST_F(SecretService, StoresReplacesAndRemovesEntriesByAccount)
    {
        SecretServiceStore store;
        EXPECT_EQ(*store.get("openai_api_key"), std::nullopt);
        ASSERT_TRUE(store.set("openai_api_key", "sk-first", NEVER));
        ASSERT_TRUE(store.set("openai_api_key", "sk-second é", NEVER));
        ASSERT_TRUE(store.set("anthropic_api_key", "ak-other", NEVER));
        EXPECT_EQ(*store.get("openai_api_key"), "sk-second é");
        EXPECT_EQ(*store.get("anthropic_api_key"), "ak-other");
        ASSERT_TRUE(store.remove("openai_api_key"));
        EXPECT_EQ(*store.get("openai_api_key"), std::nullopt);
        EXPECT_TRUE(store.remove("openai_api_key")) << "removing a missing entry succeeds";
        EXPECT_EQ(*store.get("anthropic_api_key"), "ak-other");
    }

    TEST_F(SecretService, SettingsSecretsLiveInTheKeyringOnly)
    {
        test_support::TempSettingsHome home;
        SecretServiceStore store;
        Config record;
        record.openai_api_key = "sk-test-abcdef123456";
        record.mc_refresh_token = "refresh-token";
        ASSERT_TRUE(save_config(store, record));
        EXPECT_EQ(home.read_config()->find("sk-test"), std::string::npos);
        EXPECT_EQ(*store.get("openai_api_key"), "sk-test-abcdef123456");

        Config loaded = load_settings(store);
        EXPECT_EQ(loaded.openai_api_key, "sk-test-abcdef123456");
        EXPECT_EQ(loaded.mc_refresh_token, "refresh-token");

        ASSERT_TRUE(update_settings(
            store, "Failed to clear Managed Cloud session", [](Config& config) { config.mc_refresh_token.clear(); }));
        EXPECT_EQ(*store.get("mc_refresh_token"), std::nullopt);
    }

}
}
