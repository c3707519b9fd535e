#include "core/settings/credential_store_choice.hpp"
#include "core/settings/secrets_file_store.hpp"
#include "core/settings/settings_store.hpp"
#include "headless/in_memory_credential_store.hpp"
#include "support/log_capture.hpp"
#include "support/temp_settings_home.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

namespace tessaryn {
namespace {

    using test_support::LogCapture;
    using test_support::TempSettingsHome;

    namespace fs = std::filesystem;

    std::string read_text(fs::path const& path)
    {
        std::ifstream file(path, std::ios::binary);
        return { std::istreambuf_iterator<char>(file), {} };
    }

    void write_text(fs::path const& path, std::string const& text, mode_t mode = 0600)
    {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
        ::chmod(path.c_str(), mode);
    }

    mode_t mode_of(fs::path const& path)
    {
        struct stat status { };
        EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
        return status.st_mode;
    }

    TEST(SecretsFileStore, KeepsEntriesInAFileOnlyItsOwnerCanRead)
    {
        TempSettingsHome home;
        fs::create_directories(home.root() / "tessaryn");
        ::chmod((home.root() / "tessaryn").c_str(), 0755);
        SecretsFileStore store;
        auto file = home.root() / "tessaryn" / "secrets.json";
        EXPECT_EQ(secrets_file_path(), file);
        EXPECT_EQ(*store.get("openai_api_key"), std::nullopt);
        EXPECT_FALSE(fs::exists(file)) << "reading creates nothing";
        EXPECT_TRUE(store.remove("openai_api_key")) << "removing a missing entry succeeds";

        mode_t saved_mask = ::umask(0277);
        auto stored = store.set("openai_api_key", "sk-first");
        ::umask(saved_mask);
        ASSERT_TRUE(stored) << stored.error().message();
        ASSERT_TRUE(store.set("openai_api_key", "sk-second é"));
        ASSERT_TRUE(store.set("mc_refresh_token", "refresh"));
        EXPECT_EQ(mode_of(file) & 07777, 0600u) << "exactly 0600, whatever the mask";
        EXPECT_EQ(mode_of(file.parent_path()) & 07777, 0700u);
        EXPECT_EQ(*SecretsFileStore().get("openai_api_key"), "sk-second é") << "another store reads the file";

        ASSERT_TRUE(store.remove("openai_api_key"));
        EXPECT_EQ(*store.get("openai_api_key"), std::nullopt);
        EXPECT_EQ(*store.get("mc_refresh_token"), "refresh");
        EXPECT_EQ(read_text(file), "{\n  \"mc_refresh_token\": \"refresh\"\n}");
        EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), {}), 1) << "no temporary file is left";
    }

    TEST(SecretsFileStore, AnUntrustworthyFileHoldsNoSecretsUntilTheNextWriteReplacesIt)
    {
        constexpr std::string_view SECRET = "sk-RECOGNISABLE-9876";
        std::string const good = R"({"openai_api_key": "sk-RECOGNISABLE-9876"})";
        struct Case {
            char const* name;
            std::function<void(fs::path const&)> prepare;
            char const* reason;
        };
        std::vector<Case> const cases {
            { "corrupt", [&](fs::path const& f) { write_text(f, "{\"openai_api_key\": \"sk-RECOGNISABLE-9876"); },
                "it is not a JSON object of strings" },
            { "not an object", [](fs::path const& f) { write_text(f, R"(["sk-RECOGNISABLE-9876"])"); },
                "it is not a JSON object of strings" },
            { "a value that is not a string",
                [](fs::path const& f) { write_text(f, R"({"openai_api_key": "sk-RECOGNISABLE-9876", "x": 1})"); },
                "it is not a JSON object of strings" },
            { "not UTF-8",
                [](fs::path const& f) { write_text(f, "{\"openai_api_key\": \"sk-RECOGNISABLE-9876\xff\"}"); },
                "it is not a JSON object of strings" },
            { "readable by the group", [&](fs::path const& f) { write_text(f, good, 0640); },
                "its permissions 0640 are wider than 0600" },
            { "readable by everyone", [&](fs::path const& f) { write_text(f, good, 0604); },
                "its permissions 0604 are wider than 0600" },
            { "a symbolic link",
                [&](fs::path const& f) {
                    write_text(f.parent_path() / "elsewhere.json", good);
                    fs::create_symlink(f.parent_path() / "elsewhere.json", f);
                },
                "it is a symbolic link" },
            { "a folder", [](fs::path const& f) { fs::create_directories(f); }, "it is not a regular file" },
            { "a FIFO",
                [](fs::path const& f) {
                    fs::create_directories(f.parent_path());
                    ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0);
                },
                "it is not a regular file" },
            { "another user's",
                [&](fs::path const& f) {
                    write_text(f, good);
                    ASSERT_EQ(::chown(f.c_str(), 65534, 65534), 0);
                },
                "it belongs to another user" },
        };
        for (auto const& c : cases) {
            SCOPED_TRACE(c.name);
            if (std::string_view(c.name) == "another user's" && ::geteuid() != 0)
                continue;
            TempSettingsHome home;
            auto file = home.root() / "tessaryn" / "secrets.json";
            c.prepare(file);
            SecretsFileStore store;
            LogCapture logs;
            EXPECT_EQ(*store.get("openai_api_key"), std::nullopt);
            EXPECT_EQ(*store.get("x"), std::nullopt);
            EXPECT_EQ(logs.messages(),
                (std::vector<std::string> { "Ignoring the secrets file " + file.string() + ": " + c.reason
                    + "; it counts as empty until a secret is saved" }))
                << "one warning";
            EXPECT_FALSE(logs.mentions(SECRET));

            if (std::string_view(c.name) == "a folder")
                continue; // rename cannot replace a folder; the write fails and says so
            ASSERT_TRUE(store.set("anthropic_api_key", "ak-new"));
            EXPECT_TRUE(S_ISREG(mode_of(file)));
            EXPECT_EQ(mode_of(file) & 07777, 0600u);
            EXPECT_EQ(read_text(file), "{\n  \"anthropic_api_key\": \"ak-new\"\n}");
            EXPECT_EQ(*SecretsFileStore().get("anthropic_api_key"), "ak-new");
            if (fs::exists(file.parent_path() / "elsewhere.json")) {
                EXPECT_EQ(read_text(file.parent_path() / "elsewhere.json"), good) << "the link's target is untouched";
            }
        }
    }

    TEST(SecretsFileStore, AFolderInPlaceOfTheFileFailsTheWriteWithItsName)
    {
        TempSettingsHome home;
        auto file = home.root() / "tessaryn" / "secrets.json";
        fs::create_directories(file);
        auto stored = SecretsFileStore().set("openai_api_key", "sk-1");
        ASSERT_FALSE(stored);
        EXPECT_EQ(stored.error().message(), "Failed to write " + file.string());
    }

    TEST(SecretsFileStore, SettingsWritersKeepKeysInItAndOutOfConfigJson)
    {
        TempSettingsHome home;
        SecretsFileStore store;
        LogCapture logs;
        Config record;
        record.openai_api_key = "sk-test-abcdef123456";
        record.mc_refresh_token = "refresh-token";
        ASSERT_TRUE(save_config(store, record));
        ASSERT_TRUE(persist_mode(store, "poetry-bars"));
        EXPECT_EQ(home.read_config()->find("sk-test"), std::string::npos);
        EXPECT_EQ(mode_of(home.root() / "tessaryn" / "secrets.json") & 07777, 0600u);

        SecretsFileStore later;
        Config loaded = load_settings(later);
        EXPECT_EQ(loaded.openai_api_key, "sk-test-abcdef123456");
        EXPECT_EQ(loaded.mc_refresh_token, "refresh-token");
        EXPECT_EQ(loaded.default_mode, "poetry-bars");

        ASSERT_TRUE(update_settings(
            later, "Failed to clear Managed Cloud session", [](Config& config) { config.mc_refresh_token.clear(); }));
        EXPECT_EQ(*store.get("mc_refresh_token"), std::nullopt);
        EXPECT_FALSE(logs.mentions("sk-test")) << "nothing secret in any line";
    }

    TEST(CredentialStoreChoice, TheSecretServiceWhenThereIsOneElseTheFileWithOneWarning)
    {
        TempSettingsHome home;
        LogCapture logs;
        auto service = std::make_shared<headless::InMemoryCredentialStore>();
        EXPECT_EQ(choose_credential_store(service), service);
        EXPECT_TRUE(logs.lines().empty());

        auto chosen = choose_credential_store(nullptr);
        ASSERT_NE(dynamic_cast<SecretsFileStore*>(chosen.get()), nullptr);
        EXPECT_EQ(logs.lines(),
            (std::vector<test_support::LogLine> { { log::Level::Warn, "tessaryn_lib",
                "No Secret Service on the session bus: secrets are kept in "
                    + (home.root() / "tessaryn" / "secrets.json").string() + ", readable by this user only" } }));
    }

}
}
