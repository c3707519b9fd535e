#include "support/minisign_signer.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <thread>

using namespace tessaryn;
namespace fs = std::filesystem;

namespace {

class Relaunch : public testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "tessaryn-relaunch-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(pattern.data()));
        m_folder = pattern;
        m_program = m_folder / "Applications" / "Tessaryn" / "probe";
        fs::create_directories(m_program.parent_path());
        fs::copy_file(RELAUNCH_PROBE, m_program);
    }
    void TearDown() override { fs::remove_all(m_folder); }

    // The relaunched program's line, once it has written it.
    std::string wait_for_relaunch()
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            if (fs::exists(m_folder / "relaunched"))
                return test_support::read_file(m_folder / "relaunched");
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return {};
    }

    fs::path m_folder;
    fs::path m_program;
};

}

TEST_F(Relaunch, StartsTheSameExecutableAgainAsANewProcessOnceTheOldOneHasEnded)
{
    ASSERT_EQ(test_support::run_program({ m_program.string(), m_folder.string() }), 0);
    auto first_pid = std::stol(test_support::read_file(m_folder / "first.pid"));

    std::istringstream line(wait_for_relaunch());
    long pid = 0;
    long parent = 0;
    std::string executable;
    std::string argument;
    line >> pid >> parent >> executable >> argument;
    ASSERT_NE(pid, 0) << "the program did not come back";
    EXPECT_NE(pid, first_pid);
    // Not the old process's child any more: it had ended when the new one started.
    EXPECT_NE(parent, first_pid);
    EXPECT_EQ(executable, m_program.string());
    EXPECT_EQ(argument, m_folder.string());
}

TEST_F(Relaunch, StartsTheUpdatedProgramWhenTheExecutableWasReplaced)
{
    ASSERT_EQ(test_support::run_program({ m_program.string(), m_folder.string(), "--update" }), 0);
    auto first_pid = std::stol(test_support::read_file(m_folder / "first.pid"));

    std::istringstream line(wait_for_relaunch());
    long pid = 0;
    long parent = 0;
    std::string marker;
    std::string folder;
    std::string flag;
    line >> pid >> parent >> marker >> folder >> flag;
    // The new file runs, not the deleted old one that /proc/self/exe still named.
    ASSERT_EQ(marker, "updated");
    EXPECT_NE(pid, first_pid);
    EXPECT_NE(parent, first_pid);
    EXPECT_EQ(folder, m_folder.string());
    EXPECT_EQ(flag, "--update");
}
