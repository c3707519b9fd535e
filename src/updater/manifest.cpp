#include "updater/manifest.hpp"

#include "base/json/bounded_json.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>

namespace tessaryn::updater {

namespace {

    using nlohmann::json;

    constexpr size_t MAX_NOTES_BYTES = 64 * 1024;
    constexpr size_t MAX_DATE_BYTES = 64;
    constexpr size_t MAX_URL_BYTES = 8 * 1024;
    constexpr size_t MAX_SIGNATURE_BYTES = 4 * 1024;

    // A field that may be absent or null, else a string of at most `limit` bytes.
    Result<std::optional<std::string>> optional_string(json const& object, char const* key, size_t limit)
    {
        auto found = object.find(key);
        if (found == object.end() || found->is_null())
            return std::nullopt;
        if (!found->is_string())
            return fail(fmt::format("the `{}` field of the updater response is not a string", key));
        auto const& text = found->get_ref<std::string const&>();
        if (text.size() > limit)
            return fail(fmt::format("the `{}` field of the updater response is longer than {} bytes", key, limit));
        return text;
    }

    Result<std::string> required_string(json const& object, char const* key, size_t limit)
    {
        TRY_ASSIGN(value, optional_string(object, key, limit));
        if (!value)
            return fail(fmt::format("the `{}` field was not set on the updater response", key));
        return std::move(*value);
    }

    // Only web addresses: a manifest must not make us read local files or talk other protocols.
    Result<void> check_url(std::string const& url)
    {
        auto lower = url.substr(0, 8);
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        if (!lower.starts_with("https://") && !lower.starts_with("http://"))
            return fail("the `url` field of the updater response is not an http or https address");
        if (std::any_of(url.begin(), url.end(), [](unsigned char c) { return c <= ' ' || c == 0x7f; }))
            return fail("the `url` field of the updater response holds spaces or control characters");
        return {};
    }

    // The object that carries "url" and "signature": the platform's entry, else the top level.
    Result<json const*> download_entry(json const& manifest, std::string_view platform)
    {
        auto platforms = manifest.find("platforms");
        if (platforms == manifest.end() || platforms->is_null())
            return &manifest;
        if (!platforms->is_object())
            return fail("the `platforms` field of the updater response is not an object");
        auto entry = platforms->find(platform);
        if (entry == platforms->end())
            return &manifest;
        if (!entry->is_object())
            return fail(fmt::format("the `{}` entry of the updater response is not an object", platform));
        return &*entry;
    }

}

Result<Release> parse_manifest(std::string_view body, std::string_view platform)
{
    auto parsed = bounded::parse_json(body);
    if (!parsed)
        return fail("the updater response is not valid JSON", parsed.error());
    auto const& manifest = *parsed;
    if (!manifest.is_object())
        return fail("the updater response is not a JSON object");

    Release release;
    TRY_ASSIGN(version_text, required_string(manifest, "version", 256));
    auto version = parse_version(version_text);
    if (!version)
        return fail(
            fmt::format("the `version` field of the updater response: {}", version.error().message()), version.error());
    release.version = std::move(*version);

    TRY_ASSIGN(notes, optional_string(manifest, "notes", MAX_NOTES_BYTES));
    release.notes = std::move(notes);
    TRY_ASSIGN(date, optional_string(manifest, "pub_date", MAX_DATE_BYTES));
    release.pub_date = std::move(date);

    TRY_ASSIGN(entry, download_entry(manifest, platform));
    TRY_ASSIGN(url, required_string(*entry, "url", MAX_URL_BYTES));
    TRY(check_url(url));
    release.url = std::move(url);
    TRY_ASSIGN(signature, required_string(*entry, "signature", MAX_SIGNATURE_BYTES));
    release.signature = std::move(signature);
    return release;
}

}
