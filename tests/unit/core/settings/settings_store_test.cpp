#include "base/log/log.hpp"
#include "core/settings/settings_store.hpp"
#include "headless/in_memory_credential_store.hpp"
#include "support/log_capture.hpp"
#include "support/temp_settings_home.hpp"

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <set>
#include <thread>

namespace tessaryn {
namespace {

    using headless::InMemoryCredentialStore;
    using test_support::LogCapture;
    using test_support::TempSettingsHome;

    std::string const MINIMAL = R"({"openai_api_key": "", "anthropic_api_key": "", "default_mode": ""})";

    std::string const RECORD_THEN_NUL
        = R"({"openai_api_key": "", "anthropic_api_key": "", "default_mode": "poetry-bars"})" + std::string(1, '\0')
        + "garbage}}}";

    std::string file_with(std::string_view members)
    {
        return R"({"openai_api_key": "", "anthropic_api_key": "", "default_mode": "")" + std::string(members) + "}";
    }

    TEST(ConfigPath, FollowsTheConfigurationFolderRules)
    {
        TempSettingsHome home;
        setenv("XDG_CONFIG_HOME", "/cfg", 1);
        setenv("HOME", "/home/someone", 1);
        EXPECT_EQ(config_path(), "/cfg/tessaryn/config.json");
        setenv("XDG_CONFIG_HOME", "relative/cfg", 1);
        EXPECT_EQ(config_path(), "/home/someone/.config/tessaryn/config.json");
        unsetenv("XDG_CONFIG_HOME");
        EXPECT_EQ(config_path(), "/home/someone/.config/tessaryn/config.json");
        setenv("HOME", "", 1);
        passwd* account = getpwuid(getuid());
        auto expected = account && account->pw_dir && *account->pw_dir
            ? std::filesystem::path(account->pw_dir) / ".config/tessaryn/config.json"
            : std::filesystem::path("./tessaryn/config.json");
        EXPECT_EQ(config_path(), expected);
    }

    TEST(LoadSettings, NoFileGivesDefaultsWithEnvironmentKeysAndWritesNothing)
    {
        TempSettingsHome home;
        InMemoryCredentialStore secrets;
        setenv("OPENAI_API_KEY", "sk-env-openai", 1);
        Config loaded = load_settings(secrets);
        Config expected;
        expected.openai_api_key = "sk-env-openai";
        expected.default_mode = "clean-text";
        EXPECT_EQ(loaded, expected);
        EXPECT_FALSE(std::filesystem::exists(home.root() / "tessaryn"));

        setenv("ANTHROPIC_API_KEY", "   ", 1);
        EXPECT_EQ(load_settings(secrets).anthropic_api_key, "   ");
        setenv("ANTHROPIC_API_KEY", "\xff\xfe", 1);
        EXPECT_EQ(load_settings(secrets).anthropic_api_key, "");
    }

    TEST(LoadSettings, StoredKeyWinsOverEnvironmentAndEmptyVariableLeavesKeyEmpty)
    {
        TempSettingsHome home;
        InMemoryCredentialStore secrets;
        secrets.put("openai_api_key", "sk-stored");
        setenv("OPENAI_API_KEY", "sk-env", 1);
        setenv("ANTHROPIC_API_KEY", "", 1);
        Config loaded = load_settings(secrets);
        EXPECT_EQ(loaded.openai_api_key, "sk-stored");
        EXPECT_EQ(loaded.anthropic_api_key, "");
    }

    TEST(LoadSettings, AnyFileContentGivesDefaults)
    {
        std::vector<std::string> const contents {
            "",
            "not json",
            "\xEF\xBB\xBF" + MINIMAL,
            file_with(R"(, "default_mode": "x")"),
            "{\"openai_api_key\": \"\xc3\x28\", \"anthropic_api_key\": \"\", \"default_mode\": \"\"}",
            MINIMAL.substr(0, 20),
            std::string(100000, '['),
            std::string("\0\0\0", 3),
            // A whole record, then a NUL byte and more text: not only white space after it.
            RECORD_THEN_NUL,
        };
        for (auto const& content : contents) {
            TempSettingsHome home;
            InMemoryCredentialStore secrets;
            secrets.put("mc_refresh_token", "refresh");
            home.write_config(content);
            Config expected;
            expected.default_mode = "clean-text";
            expected.mc_refresh_token = "refresh";
            EXPECT_EQ(load_settings(secrets), expected) << content.substr(0, 60);
        }

        TempSettingsHome home;
        InMemoryCredentialStore secrets;
        std::filesystem::create_directories(home.config_file());
        EXPECT_EQ(load_settings(secrets).default_mode, "clean-text");
    }

    TEST(UpdateSettings, FirstWriteCreatesTheFileWithEveryKeyAndAnEmptyMode)
    {
        TempSettingsHome home;
        InMemoryCredentialStore secrets;
        setenv("OPENAI_API_KEY", "sk-env-only", 1);
        ASSERT_TRUE(complete_onboarding(secrets));
        Config expected;
        expected.has_completed_onboarding = true;
        EXPECT_EQ(home.read_config(), expected.serialize());
        EXPECT_FALSE(secrets.entry("openai_api_key")) << "a writer takes no key from the environment";
        EXPECT_EQ(load_settings(secrets).default_mode, "clean-text");
    }

    TEST(UpdateSettings, InvalidFileIsReplacedByDefaultsWithTheChange)
    {
        for (auto const& content : { std::string("{ this is not json"), RECORD_THEN_NUL }) {
            TempSettingsHome home;
            InMemoryCredentialStore secrets;
            home.write_config(content);
            LogCapture capture;
            ASSERT_TRUE(set_use_local_whisper(secrets, true));
            Config expected;
            expected.use_local_whisper = true;
            EXPECT_EQ(home.read_config(), expected.serialize()) << content;
            EXPECT_EQ(capture.messages(), (std::vector<std::string> { "Use Local Whisper toggle: true" }));
        }
    }

    TEST(LoadSettings, KeysLeftInTheFileMoveToTheCredentialStoreWhenRead)
    {
        TempSettingsHome home;
        InMemoryCredentialStore secrets;
        home.write_config(
            R"({"openai_api_key": "sk-in-file", "anthropic_api_key": "ak-in-file", "default_mode": "m", "mc_refresh_token": "r-in-file"})");
        secrets.put("anthropic_api_key", "ak-in-store");

        ASSERT_TRUE(persist_mode(secrets, "poetry-bars"));
        EXPECT_EQ(secrets.write_calls(), 0) << "a writer that changes no secret asks the store nothing";
        EXPECT_EQ(Config::deserialize(*home.read_config())->openai_api_key, "sk-in-file") << "nor drops the key";

        Config loaded = load_settings(secrets);
        EXPECT_EQ(loaded.openai_api_key, "sk-in-file");
        EXPECT_EQ(loaded.anthropic_api_key, "ak-in-store") << "the entry wins over the file";
        EXPECT_EQ(secrets.entry("openai_api_key"), "sk-in-file");
        EXPECT_EQ(secrets.entry("anthropic_api_key"), "ak-in-store");
        EXPECT_EQ(secrets.entry("mc_refresh_token"), "r-in-file");
        auto stored = Config::deserialize(*home.read_config());
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->openai_api_key, "");
        EXPECT_EQ(stored->anthropic_api_key, "ak-in-file") << "a key the store already holds is not moved";
        EXPECT_EQ(stored->mc_refresh_token, "");
        EXPECT_EQ(stored->default_mode, "poetry-bars");
        EXPECT_EQ(load_settings(secrets).openai_api_key, "sk-in-file");

        ASSERT_TRUE(update_settings(secrets, "Failed to clear Managed Cloud session", [](Config& config) {
            config.mc_access_token.clear();
            config.mc_refresh_token.clear();
        }));
        EXPECT_FALSE(secrets.entry("mc_refresh_token"));
        EXPECT_FALSE(secrets.entry("mc_access_token"));
    }

    // A keyring that cannot be read or written now (locked with its unlock refused, silent,
    // failing): writers that change no secret succeed without asking it and keep a key
    // still in config.json; writers that set one fail naming what the keyring did and
    // leave the file as it was.
    TEST(UpdateSettings, AKeyringThatCannotStoreFailsOnlyTheWritersThatSetASecret)
    {
        using Problem = platform::CredentialProblem;
        struct Case {
            char const* name;
            std::function<void(InMemoryCredentialStore&)> prepare;
            std::string set_error;
        };
        std::vector<Case> const cases {
            { "locked, unlock cancelled",
                [](InMemoryCredentialStore& s) {
                    s.locked = true;
                    s.unlock_answer = Problem::UnlockCancelled;
                },
                "Failed to write Managed Cloud session to config: the keyring unlock was cancelled" },
            { "silent",
                [](InMemoryCredentialStore& s) {
                    s.read_problem = Problem::NoAnswer;
                    s.write_problem = Problem::NoAnswer;
                },
                "Failed to write Managed Cloud session to config: the keyring did not answer" },
            { "failing",
                [](InMemoryCredentialStore& s) {
                    s.read_problem = Problem::Failed;
                    s.write_problem = Problem::Failed;
                },
                "Failed to write Managed Cloud session to config" },
        };
        for (auto const& c : cases) {
            SCOPED_TRACE(c.name);
            TempSettingsHome home;
            InMemoryCredentialStore secrets;
            home.write_config(file_with(R"(, "mc_email": "a@b.c", "mc_access_token": "legacy")"));
            auto before = home.read_config();
            secrets.put("mc_refresh_token", "refresh");
            c.prepare(secrets);
            EXPECT_EQ(load_settings(secrets).mc_email, "a@b.c") << "readers keep the file's values";
            EXPECT_EQ(load_settings(secrets).mc_access_token, "legacy");
            EXPECT_EQ(home.read_config(), before) << "a key that cannot move stays";

            auto set_token = update_settings(secrets, "Failed to write Managed Cloud session to config",
                [](Config& c) { c.mc_access_token = "new"; });
            ASSERT_FALSE(set_token);
            EXPECT_EQ(set_token.error().message(), c.set_error);
            EXPECT_EQ(home.read_config(), before);

            int const asked = secrets.write_calls();
            ASSERT_TRUE(persist_mode(secrets, "x"));
            ASSERT_TRUE(complete_onboarding(secrets));
            auto stored = Config::deserialize(*home.read_config());
            EXPECT_EQ(stored->default_mode, "x");
            EXPECT_TRUE(stored->has_completed_onboarding);
            EXPECT_EQ(stored->mc_access_token, "legacy") << "never lost, never half-moved";
            EXPECT_EQ(secrets.write_calls(), asked);
            EXPECT_EQ(secrets.entry("mc_refresh_token"), "refresh");
        }
    }

    TEST(UpdateSettings, WritersTouchOnlyTheEntriesTheyChange)
    {
        TempSettingsHome home;
        InMemoryCredentialStore secrets;
        secrets.put("openai_api_key", "sk-stored");
        ASSERT_TRUE(complete_onboarding(secrets));
        EXPECT_EQ(secrets.write_calls(), 0);
        ASSERT_TRUE(update_settings(secrets, "Failed to write Managed Cloud session to config",
            [](Config& c) { c.mc_refresh_token = "refresh"; }));
        EXPECT_EQ(secrets.write_calls(), 1);
        EXPECT_EQ(secrets.entry("mc_refresh_token"), "refresh");
        EXPECT_EQ(secrets.entry("openai_api_key"), "sk-stored");
    }

    TEST(UpdateSettings, CredentialStoreWriteFailuresStopWritersAndLeaveTheFile)
    {
        TempSettingsHome home;
        InMemoryCredentialStore secrets;
        home.write_config(file_with(R"(, "mc_email": "a@b.c")"));
        auto before = home.read_config();

        secrets.write_problem = platform::CredentialProblem::Failed;
        Config record;
        record.openai_api_key = "sk-new";
        auto write_failure = save_config(secrets, record);
        ASSERT_FALSE(write_failure);
        EXPECT_EQ(write_failure.error().message(), "Failed to write config");
        EXPECT_EQ(home.read_config(), before);
    }

    TEST(UpdateSettings, UncreatableFolderFailsEveryWriterAndReadersGetDefaults)
    {
        TempSettingsHome home;
        InMemoryCredentialStore secrets;
        std::ofstream(home.root() / "tessaryn") << "a plain file";
        std::vector<std::pair<char const*, Result<void>>> const writers {
            { "save_config", save_config(secrets, Config {}) },
            { "persist_mode", persist_mode(secrets, "clean-text") },
            { "complete_onboarding", complete_onboarding(secrets) },
            { "set_use_local_whisper", set_use_local_whisper(secrets, true) },
            { "update_settings", update_settings(secrets, "Failed to write hotkey to config", [](Config&) {}) },
        };
        for (auto const& [name, result] : writers) {
            ASSERT_FALSE(result) << name;
            EXPECT_EQ(result.error().message(), "Failed to create config directory") << name;
        }
        EXPECT_EQ(load_settings(secrets).default_mode, "clean-text");
    }

    TEST(UpdateSettings, FailedFileWriteReturnsTheWritersMessageAndLeavesNoTemporaryFile)
    {
        TempSettingsHome home;
        InMemoryCredentialStore secrets;
        // A folder where config.json should be: the rename over it fails, for root too.
        std::filesystem::create_directories(home.config_file());
        auto result = persist_mode(secrets, "x");
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().message(), "Failed to write mode to config");
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(home.root() / "tessaryn"), {}), 1);
    }

    TEST(UpdateSettings, ConcurrentWritersLoseNoChangeAndReadersNeverSeeAPartialFile)
    {
        TempSettingsHome home;
        InMemoryCredentialStore secrets;
        constexpr int THREADS = 8;
        constexpr int WRITES = 200;
        // Each thread counts its writes in a field of its own: its own dictionary entry.
        ASSERT_TRUE(update_settings(secrets, "Failed to write custom_dictionary to config", [](Config& config) {
            for (int thread = 0; thread < THREADS; ++thread)
                config.custom_dictionary.push_back(DictEntry { "0", {} });
        }));
        std::atomic<bool> done { false };
        std::atomic<int> partial_reads { 0 };
        std::jthread reader([&] {
            while (!done) {
                if (load_settings(secrets).custom_dictionary.size() != THREADS)
                    ++partial_reads;
            }
        });
        {
            std::vector<std::jthread> writers;
            for (int thread = 0; thread < THREADS; ++thread) {
                writers.emplace_back([&, thread] {
                    for (int write = 0; write < WRITES; ++write) {
                        auto result = update_settings(
                            secrets, "Failed to write custom_dictionary to config", [&](Config& config) {
                                auto& count = config.custom_dictionary[thread].term;
                                count = std::to_string(std::stoi(count) + 1);
                            });
                        ASSERT_TRUE(result);
                    }
                });
            }
        }
        done = true;
        reader.join();

        auto dictionary = load_settings(secrets).custom_dictionary;
        ASSERT_EQ(dictionary.size(), static_cast<size_t>(THREADS));
        for (auto const& entry : dictionary)
            EXPECT_EQ(entry.term, std::to_string(WRITES));
        EXPECT_EQ(partial_reads, 0);
        for (auto const& entry : std::filesystem::directory_iterator(home.root() / "tessaryn"))
            EXPECT_EQ(entry.path().filename(), "config.json") << "no temporary file is left behind";
    }

}
}
