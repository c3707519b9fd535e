#include "core/commands/command_table.hpp"
#include "core/managed_cloud/commands.hpp"
#include "core/managed_cloud/managed_cloud.hpp"
#include "core/services/platform_services.hpp"
#include "core/settings/settings_store.hpp"
#include "fake_service.hpp"
#include "headless/in_memory_credential_store.hpp"
#include "support/inline_app.hpp"
#include "support/log_capture.hpp"
#include "support/temp_settings_home.hpp"

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace tessaryn {
namespace {

    using test_support::FakeJsonService;
    using test_support::SeenRequest;
    using Reply = FakeJsonService::Reply;

    // Shaped like the backend's real key: three base64url parts, 208 characters.
    std::string const PUBLIC_KEY
        = "eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9." + std::string(134, 'x') + "." + std::string(37, 'y');

    std::string closed_origin()
    {
        test_support::LoopbackServer server;
        server.start();
        auto origin = server.origin();
        server.stop();
        return origin;
    }

    std::string token_reply(
        std::string const& access, std::string const& refresh, std::string const& tail = R"("expires_in":3600)")
    {
        return R"({"access_token":")" + access + R"(","refresh_token":")" + refresh + R"(",)" + tail + "}";
    }

    class ManagedCloud : public ::testing::Test {
    protected:
        ManagedCloud()
        {
            setenv("TESSARYN_AUTH_BASE_URL", m_backend.origin().c_str(), 1);
            setenv("TESSARYN_AUTH_PUBLIC_KEY", PUBLIC_KEY.c_str(), 1);
            m_app.managed_state().manage(
                std::make_shared<PlatformServices>(PlatformServices { .credentials = m_secrets }));
            register_managed_cloud_commands(m_commands);
        }
        ~ManagedCloud() override
        {
            unsetenv("TESSARYN_AUTH_BASE_URL");
            unsetenv("TESSARYN_AUTH_PUBLIC_KEY");
        }

        Result<nlohmann::json> invoke(std::string const& name, nlohmann::json const& args = nlohmann::json::object())
        {
            auto const* entry = m_commands.find(name);
            EXPECT_NE(entry, nullptr) << name;
            return entry->body(m_app, args);
        }

        void store_session(std::string access, std::string refresh, int64_t expires_at, bool enabled = true)
        {
            ASSERT_TRUE(update_settings(*m_secrets, "test setup", [&](Config& config) {
                config.mc_access_token = access;
                config.mc_refresh_token = refresh;
                config.mc_expires_at = expires_at;
                config.mc_email = "me@example.com";
                config.use_managed_cloud = enabled;
            }));
        }

        Config stored() { return load_settings(*m_secrets); }

        test_support::TempSettingsHome m_home;
        std::shared_ptr<headless::InMemoryCredentialStore> m_secrets {
            std::make_shared<headless::InMemoryCredentialStore>()
        };
        headless::HeadlessApp m_app { test_support::EMPTY_INLINE_APP };
        CommandTable m_commands;
        FakeJsonService m_backend { "/auth/v1/token" };
    };

    TEST_F(ManagedCloud, SignInSendsTheTrimmedEmailAndExactPasswordAndSwitchesTheRouteOn)
    {
        test_support::LogCapture logs;
        m_backend.reply_with({ 200,
            token_reply("access-1", "refresh-1", R"("expires_in":3600,"user":{"email":"me@example.com","id":"u"})") });
        EXPECT_EQ(m_commands.find("managed_cloud_sign_in")->kind, CommandKind::Async);

        auto before = unix_now();
        auto status = invoke(
            "managed_cloud_sign_in", { { "email", " \tme@example.com\u2003\n" }, { "password", "  pa ss  " } });

        ASSERT_TRUE(status) << status.error().chain();
        EXPECT_EQ(
            *status, (nlohmann::json { { "signed_in", true }, { "email", "me@example.com" }, { "enabled", true } }));
        auto seen = m_backend.seen();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].query, "grant_type=password");
        EXPECT_EQ(seen[0].body, R"({"email":"me@example.com","password":"  pa ss  "})");
        EXPECT_EQ(seen[0].header("apikey"), PUBLIC_KEY);
        EXPECT_EQ(seen[0].header("content-type"), "application/json");
        EXPECT_FALSE(seen[0].has_header("authorization"));

        auto config = stored();
        EXPECT_EQ(config.mc_access_token, "access-1");
        EXPECT_EQ(config.mc_refresh_token, "refresh-1");
        EXPECT_GE(config.mc_expires_at, before + 3600);
        EXPECT_LE(config.mc_expires_at, unix_now() + 3600);
        EXPECT_TRUE(config.use_managed_cloud);
        EXPECT_EQ(m_secrets->entry("mc_refresh_token"), "refresh-1");
        auto file = m_home.read_config().value_or("");
        EXPECT_EQ(file.find("refresh-1"), std::string::npos);
        EXPECT_EQ(file.find("access-1"), std::string::npos);

        EXPECT_TRUE(logs.contains("Managed Cloud signed in as me@example.com"));
        for (auto secret : { "pa ss", "access-1", "refresh-1" })
            EXPECT_FALSE(logs.mentions(secret)) << secret;
    }

    TEST_F(ManagedCloud, TokenRequestFailuresGiveTheirMessages)
    {
        auto const incorrect = std::string("Email or password is incorrect. (Use the account you created at ")
            + TESSARYN_DEFAULT_SITE_URL + "/managed-cloud.)";
        auto const unverified
            = "Your email isn't verified yet. Click the link in the email we sent, then sign in again.";
        auto const unexpected = "Unexpected response from Managed Cloud sign-in";
        auto const shape = "Unexpected sign-in response shape";
        struct Case {
            int status;
            std::string body;
            std::string expected;
            std::string cause {};
            bool head_only { false };
        };
        std::vector<Case> cases {
            { 400, R"({"error":"invalid_grant","error_description":"Invalid login credentials"})", incorrect },
            { 400, R"({"code":400,"msg":"INVALID LOGIN CREDENTIALS for you"})", incorrect },
            { 400, R"({"error_description":7,"msg":"Email not confirmed"})", unverified },
            { 429, R"({"msg":"Too many requests"})", "Too many requests" },
            { 422, R"({"error":"Signups not allowed for this instance"})", "Signups not allowed for this instance" },
            { 401, R"({"error":{"message":"nested"}})", "Sign-in failed" },
            { 500, "[]", "Sign-in failed" },
            { 502, "<html><body>Bad gateway</body></html>", unexpected },
            { 200, "", unexpected },
            { 200, R"({"access_token":")" + std::string(2u << 20, 'a') + R"("})", unexpected },
            { 200, R"({"access_token":)" + std::string(50000, '[') + std::string(50000, ']') + "}", unexpected },
            { 400, R"({"msg":)" + std::string(50000, '[') + std::string(50000, ']') + "}", unexpected },
            { 200, token_reply("a", "r", R"("expires_in":3600.5)"), shape },
            { 200, token_reply("a", "r", R"("expires_in":"3600")"), shape },
            { 200, token_reply("a", "r", R"("expires_in":null)"), shape },
            { 200, token_reply("a", "r", R"("expires_in":1e3)"), shape },
            { 200, token_reply("a", "r", R"("expires_in":9223372036854775808)"), shape },
            { 200, token_reply("a", "r", R"("expires_in":5,"user":"me")"), shape },
            { 200, token_reply("a", "r", R"("expires_in":5,"user":{"email":5})"), shape },
            { 200, R"({"refresh_token":"r","expires_in":5})", shape, "missing field `access_token`" },
            { 200, R"({"access_token":"a","refresh_token":null,"expires_in":5})", shape },
            { 200, R"(["access_token"])", shape },
            { 200, "", unexpected, "", true },
            { 400, "", unexpected, "", true },
        };
        for (auto const& [status, body, expected, cause, head_only] : cases) {
            m_backend.reply_with({ status, body, status == 502 ? "text/html" : "application/json", head_only });
            auto session = request_token("password", { { "email", "a@b.c" }, { "password", "p" } });
            ASSERT_FALSE(session) << status << " " << body.substr(0, 60);
            EXPECT_EQ(session.error().message(), expected) << status << " " << body.substr(0, 60);
            if (!cause.empty()) {
                ASSERT_NE(session.error().cause(), nullptr);
                EXPECT_EQ(session.error().cause()->message(), cause);
            }
        }

        setenv("TESSARYN_AUTH_BASE_URL", closed_origin().c_str(), 1);
        auto session = request_token("refresh_token", { { "refresh_token", "r" } });
        ASSERT_FALSE(session);
        EXPECT_EQ(session.error().message(), "Could not reach Tessaryn Managed Cloud — check your internet connection");
    }

    TEST_F(ManagedCloud, WithoutAClientKeyNothingIsSentAndTheAnswerSaysSo)
    {
        if (!std::string_view(TESSARYN_DEFAULT_AUTH_PUBLIC_KEY).empty())
            GTEST_SKIP() << "this build has a client key";
        m_backend.reply_with({ 200, token_reply("a-new", "r-new") });
        for (char const* key : { static_cast<char const*>(nullptr), "" }) {
            if (key)
                setenv("TESSARYN_AUTH_PUBLIC_KEY", key, 1);
            else
                unsetenv("TESSARYN_AUTH_PUBLIC_KEY");

            auto signed_in = invoke("managed_cloud_sign_in", { { "email", "me@example.com" }, { "password", "p" } });
            ASSERT_FALSE(signed_in);
            EXPECT_EQ(signed_in.error().message(), "Managed Cloud is not set up in this build");

            store_session("a-old", "r-old", 0);
            auto refreshed = ensure_fresh_access_token(*m_secrets);
            ASSERT_FALSE(refreshed);
            EXPECT_EQ(refreshed.error().message(), "Managed Cloud is not set up in this build");
            EXPECT_EQ(stored().mc_refresh_token, "r-old");
        }
        EXPECT_TRUE(m_backend.seen().empty());
    }

    TEST_F(ManagedCloud, TokenRepliesThatAreAcceptedBuildTheSession)
    {
        struct Case {
            std::string tail;
            int64_t expires_in;
            std::string email;
        };
        std::vector<Case> cases {
            { R"("expires_in":-5,"user":null)", -5, "" },
            { R"("expires_in":60,"user":{"id":"u"},"extra":[1])", 60, "" },
            { R"("expires_in":0,"user":{"email":"x@y.z"})", 0, "x@y.z" },
        };
        for (auto const& [tail, expires_in, email] : cases) {
            m_backend.reply_with({ 200, token_reply(" a ", "r\u00e9", tail) });
            auto before = unix_now();
            auto session = request_token("password", nlohmann::json::object());
            ASSERT_TRUE(session) << tail << ": " << session.error().chain();
            EXPECT_EQ(session->access_token, " a ");
            EXPECT_EQ(session->refresh_token, "r\u00e9");
            EXPECT_EQ(session->email, email);
            EXPECT_GE(session->expires_at, before + expires_in);
            EXPECT_LE(session->expires_at, unix_now() + expires_in);
        }
    }

    TEST_F(ManagedCloud, SignInWithoutAnEmailKeepsTheStoredOneAndFailuresStoreNothing)
    {
        store_session("", "", 0, false);
        test_support::LogCapture logs;
        m_backend.reply_with({ 200, token_reply("a2", "r2") });
        auto status = invoke("managed_cloud_sign_in", { { "email", "other@example.com" }, { "password", "p" } });
        ASSERT_TRUE(status) << status.error().chain();
        EXPECT_EQ(
            *status, (nlohmann::json { { "signed_in", true }, { "email", "me@example.com" }, { "enabled", true } }));
        EXPECT_TRUE(logs.contains("Managed Cloud signed in as "));

        ASSERT_TRUE(invoke("managed_cloud_sign_out"));
        m_backend.reply_with({ 429, R"({"msg":"Too many requests"})" });
        auto refused = invoke("managed_cloud_sign_in", { { "email", "a@b.c" }, { "password", "p" } });
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().message(), "Too many requests");
        EXPECT_EQ(refused.error().cause(), nullptr);
        EXPECT_TRUE(stored().mc_refresh_token.empty());
        EXPECT_FALSE(stored().use_managed_cloud);
    }

    TEST_F(ManagedCloud, SignOutForgetsTheSessionLocallyAndTheFlagCommandSwitchesOnly)
    {
        store_session("a", "r", unix_now() + 1000);
        test_support::LogCapture logs;
        auto status = invoke("managed_cloud_sign_out");
        ASSERT_TRUE(status);
        EXPECT_EQ(*status, (nlohmann::json { { "signed_in", false }, { "email", "" }, { "enabled", false } }));
        EXPECT_TRUE(m_backend.seen().empty());
        EXPECT_TRUE(logs.contains("Managed Cloud signed out"));
        auto config = stored();
        EXPECT_EQ(config.mc_access_token, "");
        EXPECT_EQ(config.mc_expires_at, 0);

        auto set = invoke("set_use_managed_cloud", { { "enabled", true } });
        ASSERT_TRUE(set);
        EXPECT_TRUE(set->is_null());
        EXPECT_TRUE(logs.contains("use_managed_cloud set to true"));
        EXPECT_EQ(*invoke("get_managed_cloud_status"),
            (nlohmann::json { { "signed_in", false }, { "email", "" }, { "enabled", true } }));
    }

    TEST_F(ManagedCloud, CommandArgumentsAreCheckedBeforeTheBodyRuns)
    {
        struct Case {
            std::string command;
            nlohmann::json args;
            std::string expected;
        };
        std::vector<Case> cases {
            { "set_use_managed_cloud", nlohmann::json::object(),
                "invalid args `enabled` for command `set_use_managed_cloud`: command set_use_managed_cloud missing "
                "required key enabled" },
            { "set_use_managed_cloud", { { "enabled", "yes" } },
                "invalid args `enabled` for command `set_use_managed_cloud`: invalid type: string \"yes\", expected a "
                "boolean" },
            { "managed_cloud_sign_in", { { "password", "p" } },
                "invalid args `email` for command `managed_cloud_sign_in`: command managed_cloud_sign_in missing "
                "required key email" },
            { "managed_cloud_sign_in", { { "email", "a@b.c" }, { "password", 5 } },
                "invalid args `password` for command `managed_cloud_sign_in`: invalid type: integer `5`, expected a "
                "string" },
        };
        for (auto const& [command, args, expected] : cases) {
            auto result = invoke(command, args);
            ASSERT_FALSE(result) << args.dump();
            EXPECT_EQ(result.error().message(), expected);
        }
        EXPECT_TRUE(m_backend.seen().empty());
    }

    TEST_F(ManagedCloud, FreshTokensAreUsedAndNearExpiryOnesRefreshed)
    {
        struct Case {
            std::string access;
            int64_t remaining;
            bool refreshes;
        };
        std::vector<Case> const cases {
            { "a-old", 301, false },
            { "a-old", 300, true },
            { "", 100000, true },
            { "a-old", -50, true },
        };
        m_backend.reply_with({ 200, token_reply("a-new", "r-new") });
        for (auto const& [access, remaining, refreshes] : cases) {
            SCOPED_TRACE(remaining);
            // Retry when the clock's second turns during the call, which would shift the boundary.
            for (int attempt = 0; attempt < 3; ++attempt) {
                store_session(access, "r-old", 0);
                auto start = unix_now();
                store_session(access, "r-old", start + remaining);
                auto seen_before = m_backend.seen().size();
                auto token = ensure_fresh_access_token(*m_secrets);
                if (unix_now() != start)
                    continue;
                ASSERT_TRUE(token) << token.error().chain();
                EXPECT_EQ(*token, refreshes ? "a-new" : "a-old");
                EXPECT_EQ(m_backend.seen().size(), seen_before + (refreshes ? 1 : 0));
                EXPECT_EQ(stored().mc_refresh_token, refreshes ? "r-new" : "r-old");
                break;
            }
        }
        auto last = m_backend.seen().back();
        EXPECT_EQ(last.query, "grant_type=refresh_token");
        EXPECT_EQ(last.body, R"({"refresh_token":"r-old"})");
        EXPECT_EQ(stored().mc_email, "me@example.com");

        store_session("a", "r", 0);
        test_support::LogCapture logs;
        ASSERT_TRUE(ensure_fresh_access_token(*m_secrets));
        EXPECT_TRUE(logs.contains("Managed Cloud token near expiry — refreshing"));
        EXPECT_FALSE(logs.mentions("a-new"));
        EXPECT_FALSE(logs.mentions("r-new"));
    }

    TEST_F(ManagedCloud, RefreshFailuresLeaveTheSessionAsItWas)
    {
        auto missing = ensure_fresh_access_token(*m_secrets);
        ASSERT_FALSE(missing);
        EXPECT_EQ(missing.error().message(), "Not signed in to Managed Cloud. Open Settings and sign in.");
        EXPECT_TRUE(m_backend.seen().empty());

        store_session("a", "r-old", 0);
        m_backend.reply_with(
            { 400, R"({"error":"invalid_grant","error_description":"Invalid Refresh Token: Already Used"})" });
        auto expired = ensure_fresh_access_token(*m_secrets);
        ASSERT_FALSE(expired);
        EXPECT_EQ(expired.error().message(), "Your Managed Cloud session expired. Open Settings and sign in again.");
        ASSERT_NE(expired.error().cause(), nullptr);
        EXPECT_EQ(expired.error().cause()->message(), "Invalid Refresh Token: Already Used");
        EXPECT_EQ(stored().mc_refresh_token, "r-old");
        EXPECT_TRUE(read_managed_cloud_status(*m_secrets).signed_in);

        // The new session cannot be written: the settings file's place is taken by a folder.
        m_backend.reply_with({ 200, token_reply("a-new", "r-new") });
        std::filesystem::remove(m_home.config_file());
        std::filesystem::create_directories(m_home.config_file());
        auto unwritable = ensure_fresh_access_token(*m_secrets);
        ASSERT_FALSE(unwritable);
        EXPECT_EQ(unwritable.error().message(), "Failed to write Managed Cloud session to config");
    }

    // A refresh whose request is out while the user signs out or in again must not bring
    // its own session back.
    TEST_F(ManagedCloud, ARefreshOvertakenBySignOutOrSignInStoresNothing)
    {
        for (bool sign_in_again : { false, true }) {
            SCOPED_TRACE(sign_in_again ? "sign-in" : "sign-out");
            store_session("a-old", "r-old", 0);
            std::promise<void> request_arrived;
            std::promise<void> release;
            auto released = release.get_future().share();
            m_backend.respond_with([&, released](SeenRequest const& request) -> Reply {
                if (request.query == "grant_type=password")
                    return { 200, token_reply("a-signin", "r-signin") };
                request_arrived.set_value();
                released.wait();
                return { 200, token_reply("a-refresh", "r-refresh") };
            });

            auto refresh = std::async(std::launch::async, [&] { return ensure_fresh_access_token(*m_secrets); });
            request_arrived.get_future().wait();
            auto user_action = sign_in_again
                ? invoke("managed_cloud_sign_in", { { "email", "me@example.com" }, { "password", "p" } })
                : invoke("managed_cloud_sign_out");
            ASSERT_TRUE(user_action) << user_action.error().chain();
            release.set_value();
            auto token = refresh.get();

            if (sign_in_again) {
                ASSERT_TRUE(token) << token.error().chain();
                EXPECT_EQ(*token, "a-signin");
                EXPECT_EQ(stored().mc_refresh_token, "r-signin");
            } else {
                ASSERT_FALSE(token);
                EXPECT_EQ(token.error().message(), "Not signed in to Managed Cloud. Open Settings and sign in.");
                EXPECT_EQ(stored().mc_refresh_token, "");
                EXPECT_FALSE(read_managed_cloud_status(*m_secrets).signed_in);
            }
            m_backend.respond_with(nullptr);
        }
    }

}
}
