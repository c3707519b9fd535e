#pragma once

#include "base/error/error.hpp"
#include "shell/app_handle.hpp"

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace tessaryn {

// How the dispatcher runs a body: inside the dispatcher, or as a task on the runtime
// (the two long-running commands).
enum class CommandKind {
    Sync,
    Async,
};

// A command result. Ordered so that result objects keep their documented key order
// ("kind" first in a hotkey); a body may still return a plain nlohmann::json, which
// converts.
using CommandValue = nlohmann::ordered_json;

// A command body: the page's arguments (a JSON object) in, the JSON result or an error
// out. Only the error's outermost message reaches the page. Bodies read their arguments
// first, in the command's documented order, with the helpers of command_args.hpp.
using CommandBody = std::function<Result<CommandValue>(shell::AppHandle& app, nlohmann::json const& args)>;

struct CommandEntry {
    CommandKind kind { CommandKind::Sync };
    CommandBody body;
};

// The program's page commands by exact name. Each module adds its own through the
// register_*_commands of its own header; app/command_table.hpp puts them together.
//
//     table.add("get_settings", CommandKind::Sync, get_settings_command);
class CommandTable {
public:
    // Fails when the name is taken already.
    [[nodiscard]] Result<void> add(std::string name, CommandKind kind, CommandBody body)
    {
        if (m_entries.contains(name))
            return fail("Command " + name + " registered twice");
        m_entries.emplace(std::move(name), CommandEntry { kind, std::move(body) });
        return {};
    }

    [[nodiscard]] CommandEntry const* find(std::string_view name) const
    {
        auto found = m_entries.find(name);
        return found == m_entries.end() ? nullptr : &found->second;
    }

    [[nodiscard]] size_t size() const { return m_entries.size(); }

private:
    std::map<std::string, CommandEntry, std::less<>> m_entries;
};

}
