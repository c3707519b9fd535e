#include "tools/dev/invoke_command.hpp"

#include "app/command_table.hpp"
#include "base/json/bounded_json.hpp"
#include "core/commands/dispatcher.hpp"
#include "tools/dev/dev_services.hpp"

#include <cstdio>
#include <future>

namespace tessaryn::dev {

namespace {

    std::string dump(nlohmann::ordered_json const& value)
    {
        return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    }

    void print_outcome(CommandResponse const& response)
    {
        if (response)
            print_line(dump(nlohmann::ordered_json { { "ok", true }, { "value", *response } }));
        else
            print_line(dump(nlohmann::ordered_json { { "ok", false }, { "error", response.error() } }));
    }

}

int run_invoke_command(std::vector<std::string> const& args)
{
    if (args.empty() || args.size() > 2) {
        std::fputs("usage: tessaryn-dev invoke <command> [<json-args>]\n", stderr);
        return 2;
    }
    // Read as the shell reads a page message, so the commands meet the same values.
    auto parsed = bounded::parse_json_capped(args.size() == 2 ? args[1] : std::string("{}"));
    if (parsed.is_discarded() || !parsed.is_object()) {
        std::fputs("tessaryn-dev invoke: the arguments must be one JSON object\n", stderr);
        return 2;
    }

    DevApp dev;
    CommandTable table = app::build_command_table();
    auto replied = std::make_shared<std::promise<CommandResponse>>();
    auto reply = replied->get_future();
    bool handled = invoke_handler(table, dev.app, args[0], std::move(parsed),
        [replied](CommandResponse response) { replied->set_value(std::move(response)); });
    if (!handled) {
        print_outcome(std::unexpected(command_not_found(args[0])));
        return 0;
    }
    print_outcome(reply.get());
    // Closures the command posted to the main thread finish before the process ends.
    dev.app.wait_for_main_thread();
    return 0;
}

}
