#include "updater/updater_plugin.hpp"

#include "base/log/log.hpp"
#include "base/runtime/runtime.hpp"
#include "base/system/current_process.hpp"
#include "shell/plugins/plugin_args.hpp"
#include "updater/minisign.hpp"
#include "updater/updater.hpp"

#include <fmt/format.h>

#include <atomic>
#include <map>
#include <mutex>
#include <optional>

namespace tessaryn::updater {

namespace {

    constexpr char const* LOG_TARGET = "tessaryn_shell::updater";
    // Offers the pages may still install; older ones are forgotten.
    constexpr size_t MAX_KEPT_OFFERS = 16;

}

struct UpdaterPlugin::Shared {
    std::filesystem::path executable;
    std::string current_version;
    std::optional<Updater> updater;
    // Empty when updates can be installed; else why not.
    std::string not_configured;
    std::atomic<bool> told_not_configured { false };

    std::mutex mutex;
    std::map<uint64_t, Release> offers;
    uint64_t next_rid { 1 };
    std::atomic<bool> installing { false };

    Result<nlohmann::json> check()
    {
        if (!not_configured.empty()) {
            if (!told_not_configured.exchange(true))
                log::warn(
                    LOG_TARGET, "updates are not set up in this build ({}): no update is offered", not_configured);
            return nullptr;
        }
        TRY_ASSIGN(found, updater->check());
        if (!found)
            return nullptr;
        auto const& release = *found;
        nlohmann::json offer {
            { "version", release.version.to_string() },
            { "currentVersion", updater->current_version().to_string() },
            { "date", release.pub_date ? nlohmann::json(*release.pub_date) : nlohmann::json(nullptr) },
            { "body", release.notes ? nlohmann::json(*release.notes) : nlohmann::json(nullptr) },
            { "available", true },
        };
        std::lock_guard lock(mutex);
        auto rid = next_rid++;
        offers.emplace(rid, std::move(*found));
        while (offers.size() > MAX_KEPT_OFFERS)
            offers.erase(offers.begin());
        offer["rid"] = rid;
        return offer;
    }

    Result<nlohmann::json> install(uint64_t rid)
    {
        std::optional<Release> release;
        {
            std::lock_guard lock(mutex);
            if (auto found = offers.find(rid); found != offers.end())
                release = found->second;
        }
        if (!release)
            return fail(fmt::format("no update offer with id {}: check for updates again", rid));
        if (installing.exchange(true))
            return fail("an update is already being installed");
        auto installed = updater->download_and_install(*release);
        installing = false;
        if (!installed) {
            log::error(
                LOG_TARGET, "update {} not installed: {}", release->version.to_string(), installed.error().message());
            return std::unexpected(installed.error());
        }
        return nullptr;
    }
};

UpdaterPlugin::UpdaterPlugin(std::filesystem::path executable, std::string current_version)
    : m_shared(std::make_shared<Shared>())
{
    m_shared->executable = std::move(executable);
    m_shared->current_version = std::move(current_version);
}

UpdaterPlugin::~UpdaterPlugin() = default;

std::filesystem::path UpdaterPlugin::running_executable()
{
    auto image = capture_current_process();
    return image ? image->executable : std::filesystem::path();
}

Result<void> UpdaterPlugin::init(shell::AppHandle& app)
{
    TRY_ASSIGN(config, UpdaterConfig::from_json(app.plugin_config("updater")));
    auto current = parse_version(m_shared->current_version);
    if (!current)
        return fail(fmt::format("this program's version: {}", current.error().message()), current.error());
    if (config.pubkey.empty())
        m_shared->not_configured = "no updater public key is configured";
    else if (auto key = parse_public_key(config.pubkey); !key)
        m_shared->not_configured = key.error().message();
    if (!m_shared->not_configured.empty())
        log::warn(LOG_TARGET, "{}: updates cannot be installed", m_shared->not_configured);
    m_shared->updater.emplace(std::move(config), std::move(*current), m_shared->executable);
    return {};
}

shell::PermissionCatalogue UpdaterPlugin::permission_catalogue()
{
    return shell::catalogue_granting_all({ "check", "configured", "download", "download_and_install", "install" });
}

bool UpdaterPlugin::handle(shell::AppHandle& app, shell::PluginCall const& call, shell::PluginReply reply)
{
    if (call.command != "check" && call.command != "download_and_install" && call.command != "configured")
        return false;
    if (!m_shared->updater) {
        reply(fail("the updater was not initialised"));
        return true;
    }
    if (call.command == "configured") {
        reply(nlohmann::json(m_shared->not_configured.empty()));
        return true;
    }
    if (call.command == "check") {
        app.runtime().spawn([shared = m_shared, reply = std::move(reply)] { reply(shared->check()); });
        return true;
    }

    auto rid = required_arg(call, "rid");
    if (!rid) {
        reply(std::unexpected(rid.error()));
        return true;
    }
    if (!(*rid)->is_number_integer() || (*rid)->get<int64_t>() < 0) {
        reply(std::unexpected(invalid_args(call, "rid", "expected a non-negative integer")));
        return true;
    }
    auto id = (*rid)->get<uint64_t>();
    app.runtime().spawn([shared = m_shared, id, reply = std::move(reply)] { reply(shared->install(id)); });
    return true;
}

}
