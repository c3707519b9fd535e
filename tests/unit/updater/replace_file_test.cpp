#include "base/system/os_error.hpp"
#include "support/minisign_signer.hpp"
#include "updater/replace_file.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>

using namespace tessaryn;
using namespace tessaryn::updater;
namespace fs = std::filesystem;
using test_support::read_file;
using test_support::write_file;

namespace {

class ReplaceFile : public testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "tessaryn-replace-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(pattern.data()));
        m_folder = pattern;
    }
    void TearDown() override { fs::remove_all(m_folder); }

    [[nodiscard]] std::vector<std::string> names() const
    {
        std::vector<std::string> found;
        for (auto const& item : fs::directory_iterator(m_folder))
            found.push_back(item.path().filename().string());
        std::sort(found.begin(), found.end());
        return found;
    }

    fs::path m_folder;
};

}

TEST_F(ReplaceFile, PutsTheNewBytesInPlaceWithTheOldModeAndLeavesNothingElse)
{
    auto program = m_folder / "tessaryn";
    write_file(program, "old program");
    ASSERT_EQ(chmod(program.c_str(), 0751), 0);
    struct stat before { };
    stat(program.c_str(), &before);

    auto replaced = replace_file(program, std::string(100000, 'n'));
    ASSERT_TRUE(replaced) << replaced.error().message();
    EXPECT_EQ(read_file(program), std::string(100000, 'n'));
    struct stat after { };
    stat(program.c_str(), &after);
    EXPECT_EQ(after.st_mode & 07777, 0751u);
    // A new file took the name: a running program keeps its old one open and intact.
    EXPECT_NE(after.st_ino, before.st_ino);
    EXPECT_EQ(names(), std::vector<std::string> { "tessaryn" });
}

TEST_F(ReplaceFile, ReplacesTheFileBehindASymbolicLink)
{
    auto program = m_folder / "tessaryn-0.5.1";
    write_file(program, "old");
    fs::create_symlink(program, m_folder / "tessaryn");
    ASSERT_TRUE(replace_file(m_folder / "tessaryn", "new"));
    EXPECT_TRUE(fs::is_symlink(m_folder / "tessaryn"));
    EXPECT_EQ(read_file(program), "new");
}

TEST_F(ReplaceFile, FailsWithTheSystemsReasonAndCreatesNothing)
{
    auto missing = replace_file(m_folder / "absent", "new");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message(),
        "Failed to install the update (finding the installed program): No such file or directory (os error 2)");

    auto folder_as_target = replace_file(m_folder, "new");
    ASSERT_FALSE(folder_as_target);
    EXPECT_TRUE(names().empty());
}

TEST(OsErrorText, NamesTheReasonAndItsNumber)
{
    // The pages tell a read-only disk from a permission problem by these words.
    EXPECT_EQ(describe_os_error(EROFS), "Read-only file system (os error 30)");
    EXPECT_EQ(describe_os_error(EACCES), "Permission denied (os error 13)");
    EXPECT_EQ(describe_os_error(EPERM), "Operation not permitted (os error 1)");
}
