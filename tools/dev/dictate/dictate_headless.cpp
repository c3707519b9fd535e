#include "dictate_command.hpp"

#include "app/program_credential_store.hpp"
#include "headless/headless_app.hpp"

#include <fmt/format.h>

#include <iostream>

namespace tessaryn::dev {

int run_dictate_command(std::vector<std::string> const& args)
{
    auto options = parse_dictate_args(args);
    if (!options) {
        fmt::print(stderr, "{}\n", options.error().message());
        return 2;
    }
    headless::HeadlessApp app;
    // The program's store, as `invoke` has, so keys and a Managed Cloud session saved there are used.
    return run_dictate(
        app, [&] { app.wait_for_main_thread(); }, app::program_credential_store(), *options, std::cout);
}

}
