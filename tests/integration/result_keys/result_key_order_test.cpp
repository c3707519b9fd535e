#include "support/fake_json_service.hpp"
#include "support/headless_core.hpp"
#include "support/loopback_server.hpp"
#include "support/temp_settings_home.hpp"
#include "synth_model/synth_model.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tessaryn {
namespace {

    using Keys = std::vector<std::string>;

    // The members of every object in the text, depth first, in the order they were written.
    Keys keys_in_written_order(std::string const& text)
    {
        Keys keys;
        std::function<void(nlohmann::ordered_json const&, std::string const&)> walk
            = [&](nlohmann::ordered_json const& value, std::string const& prefix) {
                  if (value.is_object()) {
                      for (auto const& [key, member] : value.items()) {
                          keys.push_back(prefix + key);
                          walk(member, prefix + key + ".");
                      }
                  } else if (value.is_array()) {
                      for (auto const& element : value)
                          walk(element, prefix + "[].");
                  }
              };
        walk(nlohmann::ordered_json::parse(text), "");
        return keys;
    }

    Keys const SETTINGS_VIEW { "openai_api_key_set", "openai_api_key_preview", "anthropic_api_key_set",
        "anthropic_api_key_preview", "default_mode", "openai_api_key_keyring", "anthropic_api_key_keyring" };
    Keys const DICTIONARY_VIEW { "terms", "fuzzy_enabled" };
    Keys const MANAGED_CLOUD_STATUS { "signed_in", "email", "enabled" };
    Keys const MODEL_STATUS { "installed", "path", "size_bytes", "display_name", "expected_bytes" };
    Keys const DOWNLOAD_PROGRESS { "bytes_downloaded", "total_bytes", "phase" };

    // Every command's result, through the real dispatcher, with its members in the order
    // the pages are promised; results that are not objects have none.
    TEST(ResultKeys, EveryCommandAndEventWritesItsMembersInTheDocumentedOrder)
    {
        test_support::TempSettingsHome home;
        unsetenv("XDG_DATA_HOME");
        test_support::FakeJsonService backend("TESSARYN_AUTH_BASE_URL");
        backend.answer("/auth/v1/token", 200,
            R"({"user":{"email":"me@example.com"},"refresh_token":"r","expires_in":3600,"access_token":"a"})");
        setenv("TESSARYN_AUTH_PUBLIC_KEY", "client-key", 1);
        auto model_bytes = synth::model_bytes(synth::tiny(synth::Kind::Random));
        test_support::LoopbackServer repository;
        repository.server().Get("/ggml-base.en.bin", [&](httplib::Request const&, httplib::Response& response) {
            response.set_content(std::string(model_bytes.begin(), model_bytes.end()), "application/octet-stream");
        });
        repository.start();
        setenv("TESSARYN_MODEL_URL", (repository.origin() + "/ggml-base.en.bin").c_str(), 1);

        struct Case {
            std::string command;
            nlohmann::json args;
            Keys keys;
        };
        std::vector<Case> const cases {
            { "get_settings", {}, SETTINGS_VIEW },
            { "save_settings", { { "anthropicApiKey", "sk-ant-1234567890" } }, {} },
            { "get_current_mode", {}, {} },
            { "set_current_mode", { { "modeId", "email-draft" } }, {} },
            { "get_hotkey", {}, { "kind", "key" } },
            { "set_hotkey", { { "newHotkey", { { "kind", "combo" }, { "modifiers", { "ctrl" } }, { "key", "K" } } } },
                {} },
            { "get_hotkey", {}, { "kind", "modifiers", "key" } },
            { "get_recording_state", {}, {} },
            { "get_has_onboarded", {}, {} },
            { "complete_onboarding", {}, {} },
            { "get_use_local_whisper", {}, {} },
            { "set_use_local_whisper", { { "enabled", true } }, {} },
            { "get_install_location_status", {}, { "properly_installed", "current_path" } },
            { "reveal_app_in_finder", {}, {} },
            { "open_accessibility_settings", {}, {} },
            { "open_anthropic_keys_page", {}, {} },
            { "get_custom_dictionary", {}, DICTIONARY_VIEW },
            { "add_dictionary_term", { { "term", "Kubernetes" } }, DICTIONARY_VIEW },
            { "remove_dictionary_term", { { "term", "nothing" } }, DICTIONARY_VIEW },
            { "set_dictionary_fuzzy", { { "enabled", true } }, {} },
            { "get_managed_cloud_status", {}, MANAGED_CLOUD_STATUS },
            { "managed_cloud_sign_in", { { "email", "me@example.com" }, { "password", "p" } }, MANAGED_CLOUD_STATUS },
            { "set_use_managed_cloud", { { "enabled", false } }, {} },
            { "managed_cloud_sign_out", {}, MANAGED_CLOUD_STATUS },
            { "get_whisper_model_status", {}, MODEL_STATUS },
            { "download_whisper_model", {}, {} },
            { "delete_whisper_model", {}, {} },
        };

        test_support::HeadlessCore core;
        for (auto const& [command, args, keys] : cases) {
            SCOPED_TRACE(command);
            auto response = core.invoke(command, args);
            ASSERT_TRUE(response.has_value()) << "not a command";
            ASSERT_TRUE(response->has_value()) << response->error();
            EXPECT_EQ(keys_in_written_order((*response)->dump()), keys);
        }

        auto progress = core.app.events();
        std::erase_if(progress, [](auto const& event) { return event.name != "whisper-model-download-progress"; });
        ASSERT_GE(progress.size(), 2u);
        for (auto const& event : progress)
            EXPECT_EQ(keys_in_written_order(event.payload_text), DOWNLOAD_PROGRESS) << event.payload_text;

        unsetenv("TESSARYN_MODEL_URL");
        unsetenv("TESSARYN_AUTH_PUBLIC_KEY");
    }

}
}
