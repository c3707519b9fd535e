#include "core/commands/emit_mode_changed.hpp"

#include "core/events/emit.hpp"

namespace tessaryn {

Result<void> emit_mode_changed(shell::AppHandle& app, std::string_view mode_id)
{
    return emit_str(app, "mode-changed", mode_id);
}

}
