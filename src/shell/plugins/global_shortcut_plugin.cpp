#include "shell/plugins/global_shortcut_plugin.hpp"

#include "shell/global_shortcuts.hpp"
#include "shell/plugins/accelerator.hpp"
#include "shell/plugins/plugin_args.hpp"

#include <tuple>
#include <vector>

namespace tessaryn::shell {

namespace {

    constexpr size_t MAX_SHORTCUTS_PER_CALL = 64;

    Result<shell::Shortcut> shortcut_from(shell::PluginCall const& call, char const* key, nlohmann::json const& value)
    {
        if (!value.is_string())
            return std::unexpected(invalid_args(call, key, "expected an accelerator string"));
        auto shortcut = parse_accelerator(value.get_ref<std::string const&>());
        if (!shortcut)
            return std::unexpected(invalid_args(call, key, shortcut.error().message()));
        return shortcut;
    }

    // "shortcuts": one accelerator or a list of them.
    Result<std::vector<shell::Shortcut>> shortcuts_arg(shell::PluginCall const& call)
    {
        TRY_ASSIGN(given, required_arg(call, "shortcuts"));
        auto const& value = *given;
        if (!value.is_array()) {
            TRY_ASSIGN(one, shortcut_from(call, "shortcuts", value));
            return std::vector { std::move(one) };
        }
        if (value.size() > MAX_SHORTCUTS_PER_CALL)
            return std::unexpected(invalid_args(call, "shortcuts", "too many shortcuts"));
        std::vector<shell::Shortcut> shortcuts;
        for (auto const& item : value) {
            TRY_ASSIGN(one, shortcut_from(call, "shortcuts", item));
            shortcuts.push_back(std::move(one));
        }
        return shortcuts;
    }

    Result<nlohmann::json> register_all_or_none(
        shell::GlobalShortcuts& registry, std::vector<shell::Shortcut> const& wanted)
    {
        std::vector<shell::Shortcut> done;
        for (auto const& shortcut : wanted) {
            if (auto registered = registry.register_shortcut(shortcut); !registered) {
                // Undoing is best effort: the failure reported is the registration's.
                for (auto const& undo : done)
                    std::ignore = registry.unregister(undo);
                return std::unexpected(registered.error());
            }
            done.push_back(shortcut);
        }
        return nullptr;
    }

    Result<nlohmann::json> unregister_each(shell::GlobalShortcuts& registry, std::vector<shell::Shortcut> const& wanted)
    {
        for (auto const& shortcut : wanted) {
            TRY(registry.unregister(shortcut));
        }
        return nullptr;
    }

}

GlobalShortcutPlugin::GlobalShortcutPlugin(BackendFactory make_backend)
    : m_make_backend(std::move(make_backend))
{
}

Result<void> GlobalShortcutPlugin::init(shell::AppHandle& app)
{
    m_backend = m_make_backend ? m_make_backend(app) : nullptr;
    if (!m_backend)
        return fail("no global-shortcut backend");
    if (m_reach_listener)
        m_backend->on_reach_changed(m_reach_listener);
    return {};
}

// Before initialisation there is no backend: nothing is registered and nothing can be.
Result<void> GlobalShortcutPlugin::register_shortcut(shell::Shortcut const& shortcut)
{
    return m_backend ? m_backend->register_shortcut(shortcut) : fail("global shortcuts are not available yet");
}

Result<void> GlobalShortcutPlugin::unregister(shell::Shortcut const& shortcut)
{
    return m_backend ? m_backend->unregister(shortcut) : fail("global shortcuts are not available yet");
}

Result<void> GlobalShortcutPlugin::unregister_all()
{
    return m_backend ? m_backend->unregister_all() : Result<void>();
}

bool GlobalShortcutPlugin::is_registered(shell::Shortcut const& shortcut) const
{
    return m_backend && m_backend->is_registered(shortcut);
}

std::vector<shell::Shortcut> GlobalShortcutPlugin::registered() const
{
    return m_backend ? m_backend->registered() : std::vector<shell::Shortcut> {};
}

platform::KeyReach GlobalShortcutPlugin::reach(shell::Shortcut const& shortcut) const
{
    return m_backend ? m_backend->reach(shortcut) : platform::KeyReach::Nowhere;
}

void GlobalShortcutPlugin::on_reach_changed(std::function<void()> listener)
{
    m_reach_listener = std::move(listener);
    if (m_backend)
        m_backend->on_reach_changed(m_reach_listener);
}

PermissionCatalogue GlobalShortcutPlugin::permission_catalogue()
{
    // Nothing by default: the program grants the three commands its pages use one by one.
    return catalogue_granting({ "is_registered", "register", "register_all", "unregister", "unregister_all" }, {});
}

bool GlobalShortcutPlugin::handle(shell::AppHandle& app, shell::PluginCall const& call, shell::PluginReply reply)
{
    if (call.command == "is_registered") {
        auto given = required_arg(call, "shortcut");
        auto shortcut = given ? shortcut_from(call, "shortcut", **given) : std::unexpected(given.error());
        if (!shortcut) {
            reply(std::unexpected(shortcut.error()));
            return true;
        }
        // The registry is the main thread's.
        app.run_on_main_thread([&app, shortcut = std::move(*shortcut), reply = std::move(reply)] {
            reply(nlohmann::json(app.global_shortcuts().is_registered(shortcut)));
        });
        return true;
    }
    if (call.command != "register" && call.command != "unregister")
        return false;
    auto shortcuts = shortcuts_arg(call);
    if (!shortcuts) {
        reply(std::unexpected(shortcuts.error()));
        return true;
    }
    bool registering = call.command == "register";
    app.run_on_main_thread([&app, registering, shortcuts = std::move(*shortcuts), reply = std::move(reply)] {
        auto& registry = app.global_shortcuts();
        reply(registering ? register_all_or_none(registry, shortcuts) : unregister_each(registry, shortcuts));
    });
    return true;
}

}
