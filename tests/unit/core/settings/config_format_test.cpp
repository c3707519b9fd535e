#include "base/json/bounded_json.hpp"
#include "core/settings/config.hpp"
#include "core/settings/hotkey_json.hpp"

#include <gtest/gtest.h>

#include <optional>

namespace tessaryn {
namespace {

    // The written form of a record with a combination hotkey and one dictionary entry.
    constexpr std::string_view EXAMPLE_FILE = R"({
  "openai_api_key": "",
  "anthropic_api_key": "",
  "default_mode": "clean-text",
  "has_completed_onboarding": true,
  "hotkey": {
    "kind": "combo",
    "modifiers": [
      "cmd",
      "shift"
    ],
    "key": "SPACE"
  },
  "use_local_whisper": true,
  "use_managed_cloud": false,
  "mc_access_token": "",
  "mc_refresh_token": "",
  "mc_expires_at": 0,
  "mc_email": "",
  "custom_dictionary": [
    {
      "term": "Claude",
      "variants": [
        "claud"
      ]
    }
  ],
  "dictionary_fuzzy_disabled": false
})";

    constexpr std::string_view DEFAULT_FILE = R"({
  "openai_api_key": "",
  "anthropic_api_key": "",
  "default_mode": "",
  "has_completed_onboarding": false,
  "hotkey": {
    "kind": "bare_modifier",
    "key": "right_option"
  },
  "use_local_whisper": false,
  "use_managed_cloud": false,
  "mc_access_token": "",
  "mc_refresh_token": "",
  "mc_expires_at": 0,
  "mc_email": "",
  "custom_dictionary": [],
  "dictionary_fuzzy_disabled": false
})";

    Config example_record()
    {
        Config config;
        config.default_mode = "clean-text";
        config.has_completed_onboarding = true;
        config.hotkey.value = HotkeyConfig::Combo { { ComboModifier::Cmd, ComboModifier::Shift }, "SPACE" };
        config.use_local_whisper = true;
        config.custom_dictionary = { DictEntry { "Claude", { "claud" } } };
        return config;
    }

    std::string with_members(std::string_view members)
    {
        return std::string(R"({"openai_api_key": "", "anthropic_api_key": "", "default_mode": "")")
            + std::string(members) + "}";
    }

    std::string with_hotkey(std::string_view hotkey)
    {
        return with_members(std::string(R"(, "hotkey": )") + std::string(hotkey));
    }

    TEST(ConfigFormat, WritesTheExampleFileByteForByte)
    {
        EXPECT_EQ(example_record().serialize(), EXAMPLE_FILE);
        EXPECT_EQ(Config {}.serialize(), DEFAULT_FILE);
    }

    TEST(ConfigFormat, WriteReadWriteIsIdentical)
    {
        // Every field away from its default, each string its own, so a key read into or
        // written from another member shows.
        Config tricky = example_record();
        tricky.openai_api_key = "sk-o";
        tricky.anthropic_api_key = "sk-a";
        tricky.use_managed_cloud = true;
        tricky.mc_access_token = "access";
        tricky.mc_refresh_token = "refresh";
        tricky.dictionary_fuzzy_disabled = true;
        tricky.mc_expires_at = -5;
        tricky.mc_email = "line\nquote\" back\\ \x1f tab\t é ⌘ / \x7f";
        tricky.custom_dictionary.push_back(DictEntry { "", {} });
        for (Config const& record : { Config {}, example_record(), tricky }) {
            auto text = record.serialize();
            auto read = Config::deserialize(text);
            ASSERT_TRUE(read.has_value()) << read.error().message();
            EXPECT_EQ(*read, record);
            EXPECT_EQ(read->serialize(), text);
        }
    }

    TEST(ConfigFormat, EscapesOnlyWhatJsonRequires)
    {
        Config config;
        config.mc_email = "a\nb\"c\x1f\b\f\r\t\\ é⌘/\x7f";
        auto text = config.serialize();
        EXPECT_NE(text.find(R"("mc_email": "a\nb\"c\u001f\b\f\r\t\\ é⌘/)"
                            "\x7f"
                            R"(")"),
            std::string::npos)
            << text;
    }

    // One case: a text and, when it reads, what the record then holds.
    struct ReadCase {
        char const* name;
        std::string text;
        bool reads;
        std::function<void(Config const&)> check {};
    };

    class ConfigReadCases : public testing::TestWithParam<ReadCase> { };

    TEST_P(ConfigReadCases, ReadsAsListed)
    {
        auto const& test_case = GetParam();
        auto read = Config::deserialize(test_case.text);
        ASSERT_EQ(read.has_value(), test_case.reads) << test_case.text << "\n"
                                                     << (read ? std::string("read") : read.error().message());
        if (read && test_case.check)
            test_case.check(*read);
    }

    auto bare(BareModifierKey key)
    {
        return [key](Config const& config) {
            EXPECT_EQ(config.hotkey, (HotkeyConfig { HotkeyConfig::BareModifier { key } }));
        };
    }

    auto combo(std::vector<ComboModifier> modifiers, std::string key)
    {
        return [=](Config const& config) {
            EXPECT_EQ(config.hotkey, (HotkeyConfig { HotkeyConfig::Combo { modifiers, key } }));
        };
    }

    INSTANTIATE_TEST_SUITE_P(Edges, ConfigReadCases,
        testing::Values(ReadCase { "three_required_keys_give_the_default_record", with_members(""), true,
                            [](Config const& c) { EXPECT_EQ(c, Config {}); } },
            ReadCase { "missing_default_mode",
                R"({"openai_api_key": "", "anthropic_api_key": "", "has_completed_onboarding": true})", false },
            ReadCase { "missing_api_key", R"({"anthropic_api_key": "", "default_mode": "x"})", false },
            ReadCase { "unknown_members_skipped",
                with_members(R"(, "extra": {"a": [1, 2.5, null]}, "Default_Mode": 3, "extra": true)"), true },
            ReadCase { "duplicate_known_key", with_members(R"(, "default_mode": "again")"), false },
            ReadCase { "duplicate_hotkey",
                with_hotkey(
                    R"({"kind": "bare_modifier", "key": "fn"}, "hotkey": {"kind": "bare_modifier", "key": "fn"})"),
                false },
            ReadCase { "duplicate_kind",
                with_hotkey(R"({"kind": "bare_modifier", "kind": "bare_modifier", "key": "fn"})"), false },
            ReadCase { "negative_expiry", with_members(R"(, "mc_expires_at": -5)"), true,
                [](Config const& c) { EXPECT_EQ(c.mc_expires_at, -5); } },
            ReadCase { "expiry_extremes", with_members(R"(, "mc_expires_at": -9223372036854775808)"), true,
                [](Config const& c) { EXPECT_EQ(c.mc_expires_at, INT64_MIN); } },
            ReadCase { "expiry_upper_bound", with_members(R"(, "mc_expires_at": 9223372036854775807)"), true,
                [](Config const& c) { EXPECT_EQ(c.mc_expires_at, INT64_MAX); } },
            ReadCase { "expiry_above_upper_bound", with_members(R"(, "mc_expires_at": 9223372036854775808)"), false },
            ReadCase { "expiry_below_lower_bound", with_members(R"(, "mc_expires_at": -9223372036854775809)"), false },
            ReadCase { "expiry_with_exponent", with_members(R"(, "mc_expires_at": 6e1)"), false },
            ReadCase { "expiry_with_fraction", with_members(R"(, "mc_expires_at": 60.0)"), false },
            ReadCase { "expiry_as_string", with_members(R"(, "mc_expires_at": "60")"), false },
            ReadCase { "string_field_null", R"({"openai_api_key": null, "anthropic_api_key": "", "default_mode": ""})",
                false },
            ReadCase { "bool_field_number", with_members(R"(, "use_local_whisper": 1)"), false },
            ReadCase { "kind_after_key", with_hotkey(R"({"key": "fn", "kind": "bare_modifier"})"), true,
                bare(BareModifierKey::Fn) },
            ReadCase { "key_by_index", with_hotkey(R"({"kind": "bare_modifier", "key": 2})"), true,
                bare(BareModifierKey::Fn) },
            ReadCase { "key_index_too_large", with_hotkey(R"({"kind": "bare_modifier", "key": 4})"), false },
            ReadCase { "key_index_negative", with_hotkey(R"({"kind": "bare_modifier", "key": -1})"), false },
            ReadCase { "key_index_fractional", with_hotkey(R"({"kind": "bare_modifier", "key": 1.0})"), false },
            ReadCase { "key_name_case_counts", with_hotkey(R"({"kind": "bare_modifier", "key": "Fn"})"), false },
            ReadCase { "key_as_unit_object", with_hotkey(R"({"kind": "bare_modifier", "key": {"caps_lock": null}})"),
                true, bare(BareModifierKey::CapsLock) },
            ReadCase { "key_as_empty_object_content",
                with_hotkey(R"({"kind": "bare_modifier", "key": {"left_option": {}}})"), true,
                bare(BareModifierKey::LeftOption) },
            ReadCase {
                "key_object_with_content", with_hotkey(R"({"kind": "bare_modifier", "key": {"fn": 1}})"), false },
            ReadCase { "key_object_two_members",
                with_hotkey(R"({"kind": "bare_modifier", "key": {"fn": null, "caps_lock": null}})"), false },
            ReadCase { "kind_case_counts", with_hotkey(R"({"kind": "Combo", "modifiers": [], "key": ""})"), false },
            ReadCase { "kind_not_a_string", with_hotkey(R"({"kind": 1, "key": "fn"})"), false },
            ReadCase { "kind_missing", with_hotkey(R"({"key": "fn"})"), false },
            ReadCase { "bare_modifier_ignores_modifiers",
                with_hotkey(R"({"kind": "bare_modifier", "modifiers": 7, "key": "fn"})"), true,
                bare(BareModifierKey::Fn) },
            ReadCase { "bare_modifier_key_missing", with_hotkey(R"({"kind": "bare_modifier"})"), false },
            ReadCase { "combo_empty_fields_unchanged", with_hotkey(R"({"kind": "combo", "modifiers": [], "key": ""})"),
                true, combo({}, "") },
            ReadCase { "combo_repeats_and_indices",
                with_hotkey(R"({"modifiers": ["shift", 0, {"shift": null}], "key": "KeyK", "kind": "combo"})"), true,
                combo({ ComboModifier::Shift, ComboModifier::Cmd, ComboModifier::Shift }, "KeyK") },
            ReadCase { "combo_missing_key", with_hotkey(R"({"kind": "combo", "modifiers": []})"), false },
            ReadCase { "combo_duplicate_key",
                with_hotkey(R"({"kind": "combo", "modifiers": [], "key": "A", "key": "B"})"), false },
            ReadCase { "combo_key_not_string", with_hotkey(R"({"kind": "combo", "modifiers": [], "key": 5})"), false },
            ReadCase { "hotkey_array_form", with_hotkey(R"(["combo", ["ctrl"], "SPACE"])"), true,
                combo({ ComboModifier::Ctrl }, "SPACE") },
            ReadCase { "hotkey_array_bare", with_hotkey(R"(["bare_modifier", "left_option"])"), true,
                bare(BareModifierKey::LeftOption) },
            ReadCase { "hotkey_array_empty", with_hotkey("[]"), false },
            ReadCase { "hotkey_array_too_few", with_hotkey(R"(["combo", []])"), false },
            ReadCase { "hotkey_array_too_many", with_hotkey(R"(["bare_modifier", "fn", "fn"])"), false },
            ReadCase { "hotkey_string", with_hotkey(R"("right_option")"), false },
            ReadCase { "hotkey_null", with_hotkey("null"), false },
            ReadCase { "entry_without_variants", with_members(R"(, "custom_dictionary": [{"term": "Claude"}])"), true,
                [](Config const& c) {
                    EXPECT_EQ(c.custom_dictionary, (std::vector<DictEntry> { { "Claude", {} } }));
                } },
            ReadCase { "entry_array_forms", with_members(R"(, "custom_dictionary": [["A"], ["B", ["b"]]])"), true,
                [](Config const& c) {
                    EXPECT_EQ(c.custom_dictionary, (std::vector<DictEntry> { { "A", {} }, { "B", { "b" } } }));
                } },
            ReadCase { "entry_array_empty", with_members(R"(, "custom_dictionary": [[]])"), false },
            ReadCase { "entry_array_three", with_members(R"(, "custom_dictionary": [["A", [], 1]])"), false },
            ReadCase { "entry_without_term", with_members(R"(, "custom_dictionary": [{"variants": []}])"), false },
            ReadCase { "entry_variants_null",
                with_members(R"(, "custom_dictionary": [{"term": "A", "variants": null}])"), false },
            ReadCase { "dictionary_null", with_members(R"(, "custom_dictionary": null)"), false },
            ReadCase { "followed_by_line_break", with_members("") + "\n", true },
            ReadCase { "followed_by_whitespace_mix", " \t\r\n" + with_members("") + " \t\r\n", true },
            ReadCase { "followed_by_other_character", with_members("") + "x", false },
            ReadCase { "followed_by_second_value", with_members("") + "{}", false },
            ReadCase { "followed_by_nul", with_members("") + std::string(1, '\0'), false },
            ReadCase { "followed_by_nul_and_text", with_members("") + std::string(1, '\0') + "garbage}}}", false },
            ReadCase { "nul_inside_the_record", with_members("").insert(1, 1, '\0'), false },
            ReadCase { "byte_order_mark", "\xEF\xBB\xBF" + with_members(""), false },
            ReadCase { "array_of_three", R"(["", "", "clean-text"])", true,
                [](Config const& c) {
                    Config expected;
                    expected.default_mode = "clean-text";
                    EXPECT_EQ(c, expected);
                } },
            ReadCase { "array_of_thirteen",
                R"(["a", "b", "m", true, ["bare_modifier", 3], true, true, "t", "r", 7, "e", [["T"]], true])", true,
                [](Config const& c) {
                    EXPECT_EQ(c.mc_expires_at, 7);
                    EXPECT_TRUE(c.dictionary_fuzzy_disabled);
                    EXPECT_EQ(c.hotkey, (HotkeyConfig { HotkeyConfig::BareModifier { BareModifierKey::CapsLock } }));
                } },
            ReadCase { "array_of_two", R"(["", ""])", false },
            ReadCase { "array_of_fourteen",
                R"(["a", "b", "m", true, ["bare_modifier", 3], true, true, "t", "r", 7, "e", [], true, 1])", false },
            ReadCase { "string_value", R"("config")", false }, ReadCase { "empty_text", "", false },
            ReadCase { "truncated", with_members("").substr(0, 30), false },
            ReadCase { "invalid_utf8_in_string",
                "{\"openai_api_key\": \"\xff\", \"anthropic_api_key\": \"\", \"default_mode\": \"\"}", false },
            ReadCase { "nesting_beyond_limit",
                with_members(", \"x\": " + std::string(200, '[') + std::string(200, ']')), false },
            // The record is one level; 63 more reach the limit of 64.
            ReadCase {
                "nesting_at_limit", with_members(", \"x\": " + std::string(63, '[') + std::string(63, ']')), true },
            ReadCase { "nesting_one_beyond_limit",
                with_members(", \"x\": " + std::string(64, '[') + std::string(64, ']')), false },
            ReadCase { "escaped_key_matches",
                R"({"openai_api_key": "", "anthropic_api_key": "", "default_\u006dode": "m"})", true,
                [](Config const& c) { EXPECT_EQ(c.default_mode, "m"); } }),
        [](testing::TestParamInfo<ReadCase> const& info) { return std::string(info.param.name); });

    TEST(ConfigFormat, UnknownMembersAreGoneAfterTheNextWrite)
    {
        auto read = Config::deserialize(with_members(R"(, "extra": 1)"));
        ASSERT_TRUE(read);
        EXPECT_EQ(read->serialize(), DEFAULT_FILE);
    }

    TEST(HotkeyJson, PageArgumentsFollowTheFileRules)
    {
        auto read
            = hotkey_from_json(nlohmann::json::parse(R"({"key": "SPACE", "modifiers": ["cmd", 3], "kind": "combo"})"));
        ASSERT_TRUE(read);
        EXPECT_EQ(
            *read, (HotkeyConfig { HotkeyConfig::Combo { { ComboModifier::Cmd, ComboModifier::Shift }, "SPACE" } }));
        EXPECT_EQ(hotkey_to_json(*read).dump(), R"({"kind":"combo","modifiers":["cmd","shift"],"key":"SPACE"})");
        EXPECT_EQ(hotkey_to_json(HotkeyConfig {}).dump(), R"({"kind":"bare_modifier","key":"right_option"})");

        auto wrong_kind = hotkey_from_json(nlohmann::json::parse(R"({"kind": "Combo", "modifiers": [], "key": ""})"));
        ASSERT_FALSE(wrong_kind);
        EXPECT_EQ(wrong_kind.error().message(), "unknown variant `Combo`, expected `bare_modifier` or `combo`");
        auto both_missing = hotkey_from_json(nlohmann::json::parse(R"({"kind": "combo"})"));
        ASSERT_FALSE(both_missing);
        EXPECT_EQ(both_missing.error().message(), "missing field `modifiers`");
        auto fractional = hotkey_from_json(nlohmann::json::parse(R"({"kind": "bare_modifier", "key": 1.5})"));
        EXPECT_FALSE(fractional);
    }

    TEST(HotkeyJson, ValuesNestedTooDeeplyAreRefusedWithoutRecursingIntoThem)
    {
        // Built by hand, as no reader of outside text would build it.
        nlohmann::json deep = nlohmann::json::array();
        for (int level = 0; level < 100000; ++level)
            deep = nlohmann::json::array({ std::move(deep) });
        nlohmann::json hotkey = { { "kind", "combo" }, { "key", "A" } };
        hotkey["modifiers"] = std::move(deep);
        auto built = hotkey_from_json(hotkey);
        ASSERT_FALSE(built);
        EXPECT_EQ(built.error().message(), "recursion limit exceeded");

        auto capped = bounded::parse_json_capped(
            R"({"kind":"combo","key":"A","modifiers":[],"x":)" + std::string(100, '[') + std::string(100, ']') + "}");
        auto ignored_member = hotkey_from_json(capped);
        ASSERT_FALSE(ignored_member);
        EXPECT_EQ(ignored_member.error().message(), "recursion limit exceeded");
        capped.erase("x");
        EXPECT_TRUE(hotkey_from_json(capped));
    }

}
}
