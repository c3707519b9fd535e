#include "dictate_command.hpp"

#include "headless/headless_app.hpp"
#include "platform/linux/dbus/secret_service_store.hpp"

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
    // The same store as `invoke`, so keys and a Managed Cloud session saved there are used.
    return run_dictate(
        app, [&] { app.wait_for_main_thread(); }, std::make_shared<platform::linux_impl::SecretServiceStore>(),
        *options, std::cout);
}

}
