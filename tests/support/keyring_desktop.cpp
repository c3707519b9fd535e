#include "support/keyring_desktop.hpp"

#include <fmt/format.h>

#include <signal.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace tessaryn::test_support {

namespace {

    using namespace std::chrono_literals;

    constexpr char const* PROMPT_TITLE = "Unlock Login Keyring";

    int run(std::string const& command)
    {
        return std::system(command.c_str());
    }

    std::string output_of(char const* command)
    {
        std::string text;
        FILE* pipe = ::popen(command, "r");
        if (!pipe)
            return text;
        std::array<char, 256> buffer {};
        while (std::fgets(buffer.data(), buffer.size(), pipe))
            text += buffer.data();
        ::pclose(pipe);
        return text;
    }

    // The owner of the Secret Service name, asked of the bus (never of the service).
    pid_t keyring_pid()
    {
        auto text = output_of("dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus "
                              "org.freedesktop.DBus.GetConnectionUnixProcessID string:org.freedesktop.secrets "
                              "2>/dev/null | awk '/uint32/ {print $2}'");
        return text.empty() ? -1 : static_cast<pid_t>(std::atol(text.c_str()));
    }

}

bool keyring_prompt_is_open()
{
    return run(fmt::format("xdotool search --onlyvisible --name '{}' >/dev/null 2>&1", PROMPT_TITLE)) == 0;
}

bool wait_for_keyring_prompt()
{
    return run(fmt::format("timeout 20 xdotool search --sync --onlyvisible --name '{}' >/dev/null", PROMPT_TITLE)) == 0;
}

void activate_keyring_prompt()
{
    run(fmt::format("w=$(xdotool search --onlyvisible --name '{}' | head -1) && xdotool windowactivate --sync \"$w\"",
        PROMPT_TITLE));
}

bool answer_keyring_prompt(std::string const& keys)
{
    if (!wait_for_keyring_prompt())
        return false;
    for (int attempt = 0; attempt < 10 && keyring_prompt_is_open(); ++attempt) {
        // Typed through XTest to the focused window: keys sent to a window directly are
        // ignored by GTK.
        activate_keyring_prompt();
        run(fmt::format("xdotool key --delay 30 {}", keys));
        for (int wait = 0; wait < 20 && keyring_prompt_is_open(); ++wait)
            std::this_thread::sleep_for(100ms);
    }
    return !keyring_prompt_is_open();
}

StoppedKeyring::StoppedKeyring()
    : m_pid(keyring_pid())
{
    if (m_pid > 0 && ::kill(m_pid, SIGSTOP) != 0)
        m_pid = -1;
}

StoppedKeyring::~StoppedKeyring()
{
    if (m_pid > 0)
        ::kill(m_pid, SIGCONT);
}

}
