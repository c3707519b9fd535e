#include "core/state/state.hpp"

#include "base/log/log.hpp"
#include "core/events/emit.hpp"

#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>

namespace tessaryn {

std::shared_ptr<AppState> lookup_app_state(shell::AppHandle& app)
{
    return app.try_state<AppState>();
}

std::shared_ptr<AppState> require_app_state(shell::AppHandle& app)
{
    auto state = lookup_app_state(app);
    if (!state) {
        std::fputs("assertion failed: state() called before manage() for tessaryn_lib::state::AppState\n", stderr);
        std::abort();
    }
    return state;
}

Result<std::shared_ptr<AppState>> extract_app_state(shell::AppHandle& app, std::string_view command)
{
    auto state = lookup_app_state(app);
    if (!state)
        return fail(fmt::format(
            "state not managed for field `state` on command `{}`. You must call `.manage()` before using this command",
            command));
    return state;
}

std::string read_current_mode(Guarded<std::string>& current_mode)
{
    std::lock_guard lock(current_mode.mutex);
    return current_mode.value;
}

void write_current_mode(Guarded<std::string>& current_mode, std::string_view mode_id)
{
    std::string copy(mode_id);
    std::lock_guard lock(current_mode.mutex);
    current_mode.value.swap(copy);
}

void change_mode(shell::AppHandle& app, AppState& state, std::string_view mode_id,
    std::function<Result<void>(std::string_view mode_id)> const& persist, ModeChangeLog const& log_lines)
{
    log::info(log_lines.target, "{}", fmt::format(log_lines.changed, std::string_view { mode_id }));
    write_current_mode(*state.current_mode, mode_id);
    if (auto persisted = persist(mode_id); !persisted)
        log::warn(log_lines.target, "{}",
            fmt::format(log_lines.persist_failed, std::string_view { persisted.error().message() }));
    if (auto emitted = emit_str(app, "mode-changed", mode_id); !emitted)
        log::warn(log_lines.target, "{}",
            fmt::format(log_lines.broadcast_failed, std::string_view { emitted.error().message() }));
}

void store_bare_modifier_monitor(AppState& state, std::unique_ptr<BareModifierMonitor> monitor)
{
    std::lock_guard lock(state.bare_modifier_monitor->mutex);
    state.bare_modifier_monitor->value = std::move(monitor);
}

void remove_bare_modifier_monitor(AppState& state)
{
    std::lock_guard lock(state.bare_modifier_monitor->mutex);
    state.bare_modifier_monitor->value.reset();
}

}
