#include "core/commands/command_table.hpp"
#include "core/dictionary/dictionary_commands.hpp"
#include "core/services/platform_services.hpp"
#include "core/settings/settings_store.hpp"
#include "headless/headless_app.hpp"
#include "headless/in_memory_credential_store.hpp"
#include "support/log_capture.hpp"
#include "support/temp_settings_home.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace tessaryn;
using nlohmann::json;

namespace {

struct DictionaryCommands : ::testing::Test {
    test_support::TempSettingsHome home;
    headless::HeadlessApp app { { .workers = 4 } };
    std::shared_ptr<headless::InMemoryCredentialStore> secrets = std::make_shared<headless::InMemoryCredentialStore>();
    CommandTable table;

    DictionaryCommands()
    {
        app.managed_state().manage(std::make_shared<PlatformServices>(PlatformServices { .credentials = secrets }));
        register_dictionary_commands(table);
    }

    Result<json> invoke(std::string_view name, json args = json::object())
    {
        auto const* entry = table.find(name);
        EXPECT_NE(entry, nullptr) << name;
        EXPECT_EQ(entry->kind, CommandKind::Sync);
        return entry->body(app, args);
    }

    std::vector<DictEntry> stored() { return load_settings(*secrets).custom_dictionary; }
};

json view(std::vector<std::string> terms, bool fuzzy = true)
{
    return { { "terms", terms }, { "fuzzy_enabled", fuzzy } };
}

}

TEST_F(DictionaryCommands, AddTrimsRefusesBlankAndSkipsSameTerm)
{
    EXPECT_EQ(invoke("get_custom_dictionary"), view({}));
    EXPECT_EQ(invoke("add_dictionary_term", { { "term", "  Kubernetes  " } }), view({ "Kubernetes" }));
    EXPECT_EQ(invoke("add_dictionary_term", { { "term", "kubernetes" } }), view({ "Kubernetes" }));
    EXPECT_EQ(invoke("add_dictionary_term", { { "term", "CAFÉ" } }), view({ "Kubernetes", "CAFÉ" }));
    EXPECT_EQ(invoke("add_dictionary_term", { { "term", "café" } }), view({ "Kubernetes", "CAFÉ", "café" }));

    auto blank = invoke("add_dictionary_term", { { "term", " \t\u3000" } });
    ASSERT_FALSE(blank);
    EXPECT_EQ(blank.error().message(), "Term is empty");
    EXPECT_EQ(stored(), (std::vector<DictEntry> { { "Kubernetes", {} }, { "CAFÉ", {} }, { "café", {} } }));
}

TEST_F(DictionaryCommands, RemoveMatchesUntrimmedAndKeepsHandWrittenVariants)
{
    // Variants only exist when the file was edited by hand.
    Config edited;
    edited.custom_dictionary
        = { { "Kubernetes", { "cube" } }, { "MacBook", { "mac book" } }, { "KUBERNETES", {} }, { " Xcode ", {} } };
    ASSERT_TRUE(save_config(*secrets, edited));
    EXPECT_EQ(invoke("get_custom_dictionary"), view({ "Kubernetes", "MacBook", "KUBERNETES", " Xcode " }));

    EXPECT_EQ(invoke("remove_dictionary_term", { { "term", "kubernetes" } }), view({ "MacBook", " Xcode " }));
    EXPECT_EQ(invoke("remove_dictionary_term", { { "term", " macbook" } }), view({ "MacBook", " Xcode " }));
    EXPECT_EQ(invoke("add_dictionary_term", { { "term", "Swift" } }), view({ "MacBook", " Xcode ", "Swift" }));
    EXPECT_EQ(stored(), (std::vector<DictEntry> { { "MacBook", { "mac book" } }, { " Xcode ", {} }, { "Swift", {} } }));
}

TEST_F(DictionaryCommands, RemoveRewritesTheFileEvenWhenNothingMatched)
{
    ASSERT_FALSE(home.read_config());
    EXPECT_EQ(invoke("remove_dictionary_term", { { "term", "none" } }), view({}));
    EXPECT_TRUE(home.read_config());
}

TEST_F(DictionaryCommands, FuzzySwitchIsStoredNegatedAndLogged)
{
    test_support::LogCapture logs;
    EXPECT_EQ(invoke("set_dictionary_fuzzy", { { "enabled", false } }), json(nullptr));
    EXPECT_TRUE(load_settings(*secrets).dictionary_fuzzy_disabled);
    EXPECT_EQ(invoke("get_custom_dictionary"), view({}, false));
    EXPECT_EQ(invoke("set_dictionary_fuzzy", { { "enabled", true } }), json(nullptr));
    EXPECT_EQ(invoke("get_custom_dictionary"), view({}, true));
    EXPECT_EQ(logs.lines(),
        (std::vector<test_support::LogLine> {
            { log::Level::Info, "tessaryn_lib", "dictionary fuzzy auto-correct set to false" },
            { log::Level::Info, "tessaryn_lib", "dictionary fuzzy auto-correct set to true" },
        }));
}

TEST_F(DictionaryCommands, FailedWritesReportTheirMessage)
{
    std::pair<char const*, json> const commands[] = {
        { "add_dictionary_term", { { "term", "Swift" } } },
        { "remove_dictionary_term", { { "term", "Kubernetes" } } },
        { "set_dictionary_fuzzy", { { "enabled", false } } },
    };
    // A folder where config.json should be: replacing it fails, for root too.
    std::filesystem::create_directories(home.config_file());
    char const* const written[] = { "Failed to write custom_dictionary to config",
        "Failed to write custom_dictionary to config", "Failed to write dictionary_fuzzy_disabled to config" };
    for (size_t i = 0; i < std::size(commands); ++i) {
        auto result = invoke(commands[i].first, commands[i].second);
        ASSERT_FALSE(result) << commands[i].first;
        EXPECT_EQ(result.error().message(), written[i]);
    }

    // A plain file where the settings folder should be.
    std::filesystem::remove_all(home.root() / "tessaryn");
    std::ofstream(home.root() / "tessaryn") << "not a folder";
    for (auto const& [name, args] : commands) {
        auto result = invoke(name, args);
        ASSERT_FALSE(result) << name;
        EXPECT_EQ(result.error().message(), "Failed to create config directory") << name;
    }
}

TEST_F(DictionaryCommands, MalformedArgumentsAreRefused)
{
    struct Case {
        char const* command;
        json args;
        char const* message;
    };
    Case const cases[] {
        { "add_dictionary_term", json::object(),
            "invalid args `term` for command `add_dictionary_term`: command add_dictionary_term missing required key "
            "term" },
        { "add_dictionary_term", { { "term", 5 } },
            "invalid args `term` for command `add_dictionary_term`: invalid type: integer `5`, expected a string" },
        { "remove_dictionary_term", json::array(),
            "invalid args `term` for command `remove_dictionary_term`: command remove_dictionary_term missing required "
            "key term" },
        { "set_dictionary_fuzzy", { { "enabled", "yes" } },
            "invalid args `enabled` for command `set_dictionary_fuzzy`: invalid type: string \"yes\", expected a "
            "boolean" },
    };
    for (auto const& c : cases) {
        auto result = invoke(c.command, c.args);
        ASSERT_FALSE(result) << c.command;
        EXPECT_EQ(result.error().message(), c.message);
    }
    EXPECT_FALSE(home.read_config());
}
