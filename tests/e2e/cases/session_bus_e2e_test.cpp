// The program when its session bus goes away: on a bus of this test's own, which the test
// ends under it.
#include "app_process.hpp"
#include "e2e_helpers.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

using namespace tessaryn::e2e;
using namespace std::chrono_literals;

namespace {

// A dbus-daemon of its own that starts no service (a started one would outlive it);
// ended by the test, or at the latest with the object.
class PrivateBus {
public:
    PrivateBus()
        : m_folder(runs_folder() / ("bus-" + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(m_folder);
        m_address = "unix:path=" + (m_folder / "bus").string();
        auto config = (m_folder / "bus.conf").string();
        std::ofstream(config) << "<busconfig><type>session</type><listen>" << m_address
                              << "</listen><policy context=\"default\"><allow send_destination=\"*\" "
                                 "eavesdrop=\"true\"/><allow eavesdrop=\"true\"/><allow own=\"*\"/></policy>"
                                 "</busconfig>";
        m_pid = fork();
        if (m_pid == 0) {
            execlp(
                "dbus-daemon", "dbus-daemon", ("--config-file=" + config).c_str(), "--nofork", "--nopidfile", nullptr);
            _exit(127);
        }
    }
    ~PrivateBus() { end(); }

    [[nodiscard]] bool answers() const
    {
        return wait_until([this] {
            return command_output("dbus-send --bus=" + m_address
                       + " --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus "
                         "org.freedesktop.DBus.GetId 2>/dev/null")
                       .find("string")
                != std::string::npos;
        });
    }
    void end()
    {
        if (m_pid <= 0)
            return;
        ::kill(m_pid, SIGTERM);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }
    [[nodiscard]] std::string const& address() const { return m_address; }

private:
    std::filesystem::path m_folder;
    std::string m_address;
    pid_t m_pid { -1 };
};

}

TEST(SessionBus, WhenTheBusGoesAwayOneErrorLineSaysSoAndTheProgramQuits)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs a display (scripts/test.d/50-e2e.sh provides one)";
    PrivateBus bus;
    ASSERT_TRUE(bus.answers());
    auto variables = environment("info");
    variables.push_back("DBUS_SESSION_BUS_ADDRESS=" + bus.address());
    AppProcess app(TESSARYN_E2E_HOST_BINARY, variables);
    ASSERT_TRUE(app.wait_for_error([](auto const& line) { return contains(line, "Tessaryn started"); }));

    auto from = app.error_count();
    bus.end();
    EXPECT_EQ(app.wait_for_exit(10s), 1);
    std::vector<std::string> errors;
    for (auto const& line : app.error_lines(from)) {
        if (contains(line, " ERROR "))
            errors.push_back(line);
    }
    ASSERT_EQ(errors.size(), 1u) << testing::PrintToString(app.error_lines(from));
    EXPECT_TRUE(contains(errors[0], "The session bus went away")) << errors[0];
}
