#include "paste_target.hpp"

#include "../cases/text_helpers.hpp"
#include "driver_process.hpp"
#include "platform/linux/x11/x11_script_host.hpp"

#include <thread>

namespace tessaryn::e2e {

std::string front_class()
{
    platform::X11ScriptHost host;
    auto exit = host.run_process(
        "tell application \"System Events\" to get name of first application process whose frontmost is true");
    return exit && exit->success ? exit->standard_output.substr(0, exit->standard_output.find('\n')) : "";
}

std::string activate_application(std::string const& name, int attempts, std::chrono::milliseconds pause)
{
    platform::X11ScriptHost host;
    std::string refusal;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        if (attempt > 0)
            std::this_thread::sleep_for(pause);
        auto activated = host.run_process("tell application \"" + name + "\" to activate");
        if (activated && activated->success)
            return "";
        refusal = activated ? activated->standard_error : activated.error().message();
    }
    return refusal;
}

std::string focus_empty_paste_target(int attempts, std::chrono::milliseconds timeout)
{
    if (auto refusal = activate_application("PasteTarget", attempts); !refusal.empty())
        return refusal;
    press_keys({ { "Control_L", "down" }, { "a", "tap" }, { "Control_L", "up" }, { "Delete", "tap" } });
    return wait_for_pasted("", timeout) ? "" : "the paste target's field did not empty";
}

bool wait_for_pasted(std::string const& text, std::chrono::milliseconds timeout)
{
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (read_file(env("PASTE_TARGET_TEXT")) == text)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

}
