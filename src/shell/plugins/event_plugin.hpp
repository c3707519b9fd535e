#pragma once

// "plugin:event|…": the pages' record of their listeners and their own emits. Every event
// reaches every page anyway (the page-side module filters); the record is what the
// permission set guards.

#include "shell/permission_catalogue.hpp"
#include "shell/plugin.hpp"

#include <map>
#include <mutex>
#include <string>

namespace tessaryn::shell {

class EventPlugin final : public Plugin {
public:
    struct PageListener {
        std::string event;
        std::string window_label;
        int64_t handler { 0 };
    };

    [[nodiscard]] std::string_view name() const override { return "event"; }
    // Every command the permission system knows for this plugin, and its default grants.
    [[nodiscard]] static PermissionCatalogue permission_catalogue();
    bool handle(AppHandle& app, PluginCall const& call, PluginReply reply) override;

    [[nodiscard]] std::map<uint64_t, PageListener> listeners() const;

private:
    [[nodiscard]] Result<nlohmann::json> listen(PluginCall const& call);
    [[nodiscard]] Result<nlohmann::json> unlisten(PluginCall const& call);

    mutable std::mutex m_mutex;
    std::map<uint64_t, PageListener> m_listeners;
    uint64_t m_next_id { 1 };
};

// "plugin:app|…": the program's name, version and identifier from the context.
class AppPlugin final : public Plugin {
public:
    AppPlugin(std::string name, std::string version, std::string identifier);
    [[nodiscard]] std::string_view name() const override { return "app"; }
    // Every command the permission system knows for this plugin, and its default grants.
    [[nodiscard]] static PermissionCatalogue permission_catalogue();
    bool handle(AppHandle& app, PluginCall const& call, PluginReply reply) override;

private:
    std::string m_name;
    std::string m_version;
    std::string m_identifier;
};

}
