#include "updater/manifest.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

using namespace tessaryn::updater;
using nlohmann::json;

namespace {

json entry(char const* url = "https://site.example/pkg", char const* signature = "c2ln")
{
    return { { "url", url }, { "signature", signature } };
}

json manifest_with(json platforms)
{
    return { { "version", "0.6.0" }, { "notes", "Fixes" }, { "pub_date", "2026-12-01T10:00:00Z" },
        { "platforms", std::move(platforms) } };
}

}

TEST(Manifest, TakesThePlatformEntryElseTheTopLevel)
{
    auto release = parse_manifest(manifest_with({ { "linux-x86_64", entry() } }).dump());
    ASSERT_TRUE(release) << release.error().message();
    EXPECT_EQ(release->version.to_string(), "0.6.0");
    EXPECT_EQ(release->notes, "Fixes");
    EXPECT_EQ(release->pub_date, "2026-12-01T10:00:00Z");
    EXPECT_EQ(release->url, "https://site.example/pkg");
    EXPECT_EQ(release->signature, "c2ln");

    // The platform's entry wins over top-level fields.
    auto both = manifest_with({ { "linux-x86_64", entry("https://site.example/linux") } });
    both["url"] = "https://site.example/top";
    both["signature"] = "dG9w";
    EXPECT_EQ(parse_manifest(both.dump())->url, "https://site.example/linux");

    // Only another platform listed: the top level serves.
    auto other = manifest_with({ { "darwin-aarch64", entry("https://site.example/mac") } });
    other["url"] = "https://site.example/top";
    other["signature"] = "dG9w";
    EXPECT_EQ(parse_manifest(other.dump())->url, "https://site.example/top");

    // Notes and date are optional; null counts as absent.
    json minimal { { "version", "0.6.0" }, { "notes", nullptr }, { "url", "http://127.0.0.1:1/p" },
        { "signature", "s" } };
    auto bare = parse_manifest(minimal.dump());
    ASSERT_TRUE(bare) << bare.error().message();
    EXPECT_FALSE(bare->notes);
    EXPECT_FALSE(bare->pub_date);
}

TEST(Manifest, RefusesHostileOrIncompleteManifests)
{
    auto with = [](auto change) {
        auto manifest = manifest_with({ { "linux-x86_64", entry() } });
        change(manifest);
        return manifest.dump();
    };
    struct Case {
        std::string body;
        char const* error;
    };
    Case const cases[] = {
        { with([](json& m) { m["platforms"]["linux-x86_64"].erase("url"); }),
            "the `url` field was not set on the updater response" },
        { with([](json& m) { m["platforms"]["linux-x86_64"].erase("signature"); }),
            "the `signature` field was not set on the updater response" },
        { with([](json& m) {
             m["platforms"] = { { "darwin-aarch64", entry() } };
         }),
            "the `url` field was not set on the updater response" },
        { with([](json& m) { m["platforms"]["linux-x86_64"]["url"] = 7; }),
            "the `url` field of the updater response is not a string" },
        { with([](json& m) { m["platforms"]["linux-x86_64"]["signature"] = json::array(); }),
            "the `signature` field of the updater response is not a string" },
        { with([](json& m) { m["platforms"]["linux-x86_64"]["url"] = "file:///etc/passwd"; }),
            "the `url` field of the updater response is not an http or https address" },
        { with([](json& m) { m["platforms"]["linux-x86_64"]["url"] = "https://a b/"; }),
            "the `url` field of the updater response holds spaces or control characters" },
        { with([](json& m) { m["platforms"]["linux-x86_64"]["signature"] = std::string(5000, 'A'); }),
            "the `signature` field of the updater response is longer than 4096 bytes" },
        { with([](json& m) { m["version"] = 6; }), "the `version` field of the updater response is not a string" },
        { with([](json& m) { m.erase("version"); }), "the `version` field was not set on the updater response" },
        { with([](json& m) { m["version"] = "six"; }),
            "the `version` field of the updater response: `six` is not a semantic version" },
        { with([](json& m) { m["notes"] = std::string(70 * 1024, 'n'); }),
            "the `notes` field of the updater response is longer than 65536 bytes" },
        { with([](json& m) {
             m["notes"] = json { { "en", "x" } };
         }),
            "the `notes` field of the updater response is not a string" },
        { with([](json& m) { m["pub_date"] = 1700000000; }),
            "the `pub_date` field of the updater response is not a string" },
        { with([](json& m) { m["platforms"] = json::array(); }),
            "the `platforms` field of the updater response is not an object" },
        { with([](json& m) { m["platforms"]["linux-x86_64"] = "https://site.example/pkg"; }),
            "the `linux-x86_64` entry of the updater response is not an object" },
        { "[]", "the updater response is not a JSON object" },
        { "{\"version\": \"0.6.0\"", "the updater response is not valid JSON" },
        { "{\"version\": \"0.6.0\xff\"}", "the updater response is not valid JSON" },
        { std::string(200000, '[') + std::string(200000, ']'), "the updater response is not valid JSON" },
        { with([](json& m) {
             json deep = json::array();
             for (int level = 1; level < 64; ++level)
                 deep = json::array({ std::move(deep) });
             m["extra"] = std::move(deep);
         }),
            "the updater response is not valid JSON" },
        { "", "the updater response is not valid JSON" },
    };
    for (auto const& c : cases) {
        auto release = parse_manifest(c.body);
        ASSERT_FALSE(release) << c.body.substr(0, 200);
        EXPECT_EQ(release.error().message(), c.error) << c.body.substr(0, 200);
    }
}
