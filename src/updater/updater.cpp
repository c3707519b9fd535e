#include "updater/updater.hpp"

#include "base/http/http_client.hpp"
#include "base/log/log.hpp"
#include "updater/minisign.hpp"
#include "updater/release_comment.hpp"
#include "updater/replace_file.hpp"

#include <fmt/format.h>

#include <cstdlib>

namespace tessaryn::updater {

namespace {

    constexpr std::string_view TARGET = log::target::SHELL_UPDATER;
    constexpr char const* ENDPOINT_VARIABLE = "TESSARYN_UPDATER_ENDPOINT";
    constexpr size_t MAX_MANIFEST_BYTES = 1u << 20;
    constexpr size_t MAX_PACKAGE_BYTES = 512u << 20;
    constexpr long MAX_REDIRECTS = 5;

    std::vector<std::string> effective_endpoints(std::vector<std::string> const& configured)
    {
        char const* override_value = std::getenv(ENDPOINT_VARIABLE);
        if (override_value && *override_value)
            return { override_value };
        return configured;
    }

    // The pages sort failures by their words, so a transport failure says "network".
    Error transport_failure(char const* what, Error const& cause, size_t limit)
    {
        if (cause.message() == "response body too large")
            return Error(fmt::format("{}: the answer is larger than {} MiB", what, limit >> 20), cause);
        return Error(fmt::format("{} (network error): {}", what, cause.message()), cause);
    }

}

Result<UpdaterConfig> UpdaterConfig::from_json(nlohmann::json const& entry)
{
    UpdaterConfig config;
    // Without an entry there is nothing to check against; the check says so.
    if (entry.is_null())
        return config;
    if (!entry.is_object())
        return fail("the updater configuration is not an object");
    if (auto endpoints = entry.find("endpoints"); endpoints != entry.end()) {
        if (!endpoints->is_array())
            return fail("the updater configuration's `endpoints` is not a list");
        for (auto const& endpoint : *endpoints) {
            if (!endpoint.is_string())
                return fail("the updater configuration's `endpoints` holds a value that is not text");
            config.endpoints.push_back(endpoint.get<std::string>());
        }
    }
    if (auto pubkey = entry.find("pubkey"); pubkey != entry.end()) {
        if (!pubkey->is_string())
            return fail("the updater configuration's `pubkey` is not text");
        config.pubkey = pubkey->get<std::string>();
    }
    return config;
}

Updater::Updater(UpdaterConfig config, Version current, std::filesystem::path executable)
    : m_config(std::move(config))
    , m_current(std::move(current))
    , m_executable(std::move(executable))
{
}

Result<std::optional<Release>> Updater::check() const
{
    auto endpoints = effective_endpoints(m_config.endpoints);
    if (endpoints.empty())
        return fail("no update endpoint is configured");
    std::optional<Error> last_failure;
    for (auto const& endpoint : endpoints) {
        auto found = check_endpoint(endpoint);
        if (found)
            return found;
        log::warn(TARGET, "update check at {} failed: {}", endpoint, found.error().message());
        last_failure = found.error();
    }
    return std::unexpected(*last_failure);
}

Result<std::optional<Release>> Updater::check_endpoint(std::string const& endpoint) const
{
    http::Request request { .url = endpoint };
    request.headers.push_back({ "Accept", "application/json" });
    request.total_timeout = std::chrono::seconds(30);
    request.max_redirects = MAX_REDIRECTS;
    request.max_response_bytes = MAX_MANIFEST_BYTES;
    auto response = http::send(request);
    if (!response)
        return std::unexpected(transport_failure("Failed to check for updates", response.error(), MAX_MANIFEST_BYTES));
    // "No Content" is how an update site says there is nothing new.
    if (response->status == 204)
        return std::nullopt;
    if (response->status != 200)
        return fail(fmt::format("the update server answered with HTTP status {}", response->status));

    TRY_ASSIGN(release, parse_manifest(response->body));
    if (release.version <= m_current) {
        log::info(
            TARGET, "no update: the site offers {}, this is {}", release.version.to_string(), m_current.to_string());
        return std::nullopt;
    }
    log::info(TARGET, "update available: {}", release.version.to_string());
    return release;
}

Result<void> Updater::download_and_install(Release const& release) const
{
    if (m_config.pubkey.empty())
        return fail("no updater public key is configured, so the update's signature cannot be checked");
    auto key = parse_public_key(m_config.pubkey);
    if (!key)
        return fail(fmt::format("the update's signature cannot be checked: {}", key.error().message()), key.error());

    http::Request request { .url = release.url };
    request.total_timeout = std::chrono::seconds(600);
    request.max_redirects = MAX_REDIRECTS;
    request.max_response_bytes = MAX_PACKAGE_BYTES;
    auto response = http::send(request);
    if (!response)
        return std::unexpected(transport_failure("Failed to download the update", response.error(), MAX_PACKAGE_BYTES));
    if (response->status != 200)
        return fail(fmt::format("the update download answered with HTTP status {}", response->status));
    if (response->body.empty())
        return fail("the downloaded update package is empty");

    // Nothing is written before the package is known to be the maker's.
    TRY_ASSIGN(verified, verify_signature(*key, release.signature, response->body));
    if (!comment_names_release(verified, release.version, PLATFORM))
        return fail("signature does not match this version",
            Error(fmt::format("the offer is {} for {}, the signed comment reads `{}`", release.version.to_string(),
                PLATFORM, verified)));
    log::info(TARGET, "update {} verified ({} bytes)", release.version.to_string(), response->body.size());
    return replace_file(m_executable, response->body);
}

}
