#include "core/settings/secrets_file_store.hpp"
#include "core/settings/settings_store.hpp"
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

    constexpr auto NEVER = platform::UnlockPrompt::Never;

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
        auto stored = store.set("openai_api_key", "sk-first", NEVER);
        ::umask(saved_mask);
        ASSERT_TRUE(stored) << stored.error().error.message();
        ASSERT_TRUE(store.set("openai_api_key", "sk-second é", NEVER));
        ASSERT_TRUE(store.set("mc_refresh_token", "refresh", NEVER));
        EXPECT_EQ(mode_of(file) & 07777, 0600u) << "exactly 0600, whatever the mask";
        EXPECT_EQ(mode_of(file.parent_path()) & 07777, 0700u);
        EXPECT_EQ(*SecretsFileStore().get("openai_api_key"), "sk-second é") << "another store reads the file";

        ASSERT_TRUE(store.remove("openai_api_key"));
        EXPECT_EQ(*store.get("openai_api_key"), std::nullopt);
        EXPECT_EQ(*store.get("mc_refresh_token"), "refresh");
        EXPECT_EQ(read_text(file), "{\n  \"mc_refresh_token\": \"refresh\"\n}");
        EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), {}), 1) << "no temporary file is left";

        ASSERT_TRUE(store.remove_if("mc_refresh_token", "another value"));
        EXPECT_EQ(*store.get("mc_refresh_token"), "refresh") << "a newer value is left alone";
        ASSERT_TRUE(store.remove_if("mc_refresh_token", "refresh"));
        EXPECT_FALSE(fs::exists(file)) << "the file goes with its last entry";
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
        };
        for (auto const& c : cases) {
            SCOPED_TRACE(c.name);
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
            ASSERT_TRUE(store.set("anthropic_api_key", "ak-new", NEVER));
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
        auto stored = SecretsFileStore().set("openai_api_key", "sk-1", NEVER);
        ASSERT_FALSE(stored);
        EXPECT_EQ(stored.error().error.message(), "Failed to write " + file.string());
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

    // A file of ours that others could read is made private and used, all its keys kept;
    // another user's file is neither read nor written over.
    TEST(SecretsFileStore, ATooWideFileIsTightenedAndKeptAnotherUsersIsLeftAlone)
    {
        std::string const stored = R"({"anthropic_api_key": "ak-kept", "openai_api_key": "sk-RECOGNISABLE-9876"})";
        struct Case {
            char const* name;
            mode_t mode;
            bool foreign;
            std::string warning;
        };
        std::vector<Case> const cases {
            { "readable by the group", 0640, false,
                "was readable by others: its permissions were 0640; they are 0600 now" },
            { "readable by everyone", 0604, false,
                "was readable by others: its permissions were 0604; they are 0600 now" },
            { "another user's", 0600, true, "it belongs to another user, so it is neither read nor written over" },
        };
        for (auto const& c : cases) {
            SCOPED_TRACE(c.name);
            if (c.foreign && ::geteuid() != 0)
                continue;
            TempSettingsHome home;
            auto file = home.root() / "tessaryn" / "secrets.json";
            write_text(file, stored, c.mode);
            if (c.foreign) {
                ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
            }
            SecretsFileStore store;
            LogCapture logs;
            auto first = store.get("openai_api_key");
            EXPECT_EQ(
                *store.get("anthropic_api_key"), c.foreign ? std::nullopt : std::optional<std::string>("ak-kept"));
            ASSERT_EQ(logs.messages().size(), 1u) << "one warning";
            EXPECT_TRUE(logs.mentions(c.warning)) << logs.messages()[0];
            EXPECT_FALSE(logs.mentions("RECOGNISABLE"));

            auto stored_new = store.set("mc_refresh_token", "refresh", NEVER);
            if (c.foreign) {
                EXPECT_EQ(*first, std::nullopt);
                ASSERT_FALSE(stored_new);
                EXPECT_EQ(stored_new.error().error.message(),
                    "The secrets file " + file.string() + " is not written over: " + c.warning);
                EXPECT_EQ(read_text(file), stored) << "another user's file is left as it was";
                continue;
            }
            EXPECT_EQ(*first, "sk-RECOGNISABLE-9876");
            ASSERT_TRUE(stored_new);
            EXPECT_EQ(mode_of(file) & 07777, 0600u);
            EXPECT_EQ(*SecretsFileStore().get("openai_api_key"), "sk-RECOGNISABLE-9876") << "no other key dropped";
            EXPECT_EQ(*SecretsFileStore().get("anthropic_api_key"), "ak-kept");
            EXPECT_EQ(*SecretsFileStore().get("mc_refresh_token"), "refresh");
        }
    }

}
}
