#include "platform/linux/wayland/helper_process.hpp"
#include "platform/linux/wayland/wl_copy_pasteboard.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace tessaryn::platform::wayland {
namespace {

    using namespace std::chrono_literals;
    namespace fs = std::filesystem;

    std::vector<std::string> shell(std::string script)
    {
        return { "sh", "-c", std::move(script) };
    }

    fs::path scratch(char const* name)
    {
        return fs::temp_directory_path() / ("tessaryn-helper-" + std::to_string(::getpid()) + "-" + name);
    }

    std::string read_file(fs::path const& path)
    {
        std::ifstream in(path);
        return { std::istreambuf_iterator<char>(in), {} };
    }

    TEST(HelperProcess, GivesInputAndReportsStatusAndStandardError)
    {
        auto ran = run_helper(shell("read line; echo \"got $line\" >&2; exit 3"), "ä text\n", 10s);
        ASSERT_TRUE(ran) << ran.error().message();
        EXPECT_EQ(ran->status, 3);
        EXPECT_EQ(ran->standard_error, "got ä text\n");
    }

    TEST(HelperProcess, AHelperThatLeavesAServerBehindDoesNotHoldTheCaller)
    {
        // Like wl-copy: the child that serves the selection keeps standard error open.
        auto ran = run_helper(shell("(sleep 30 &) ; exit 0"), "", 10s);
        ASSERT_TRUE(ran) << ran.error().message();
        EXPECT_EQ(ran->status, 0);
    }

    TEST(HelperProcess, OneThatHangsIsKilledAndIsAnError)
    {
        auto ran = run_helper(shell("exec sleep 30"), "", 200ms);
        ASSERT_FALSE(ran);
        EXPECT_EQ(ran.error().message(), "sh did not finish within 200 ms");
    }

    TEST(HelperProcess, AMissingProgramIsAnErrorNamingIt)
    {
        auto ran = run_helper({ "tessaryn-no-such-helper" }, "", 1s);
        ASSERT_FALSE(ran);
        EXPECT_NE(ran.error().message().find("cannot start tessaryn-no-such-helper"), std::string::npos);
        EXPECT_FALSE(helper_available("tessaryn-no-such-helper"));
        EXPECT_TRUE(helper_available("sh"));
    }

    TEST(WlCopyPasteboard, TheTextGoesWholeToTheCopyCommand)
    {
        auto file = scratch("clipboard");
        WlCopyPasteboard board(shell("cat > '" + file.string() + "'"));
        ASSERT_TRUE(board.open());
        std::string text = "Grüße,\n\"quoted\" and a trailing newline\n";
        ASSERT_TRUE(board.write_string(text));
        EXPECT_EQ(read_file(file), text);
        fs::remove(file);

        WlCopyPasteboard refusing(shell("echo no seat >&2; exit 1"));
        auto refused = refusing.write_string("text");
        ASSERT_FALSE(refused);
        EXPECT_NE(refused.error().message().find("exited with status 1: no seat"), std::string::npos)
            << refused.error().message();
        EXPECT_FALSE(WlCopyPasteboard({ "tessaryn-no-such-helper" }).open());
    }

}
}
