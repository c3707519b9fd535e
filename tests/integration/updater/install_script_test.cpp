#include "support/minisign_signer.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

using namespace tessaryn;
namespace fs = std::filesystem;
using test_support::read_file;

TEST(InstallScript, PutsTheProgramUnderApplicationsWithADesktopEntry)
{
    std::string pattern = (fs::temp_directory_path() / "tessaryn-install-XXXXXX").string();
    ASSERT_TRUE(mkdtemp(pattern.data()));
    fs::path home = pattern;
    auto build = home / "build-output";
    test_support::write_file(build, "#!/bin/sh\necho installed\n");
    chmod(build.c_str(), 0700);

    std::string saved_home = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("HOME", home.c_str(), 1);
    unsetenv("XDG_DATA_HOME");
    int status = test_support::run_program({ TESSARYN_SOURCE_DIR "/scripts/install", "--binary", build.string() });
    setenv("HOME", saved_home.c_str(), 1);
    ASSERT_EQ(status, 0);

    auto program = home / "Applications" / "Tessaryn" / "tessaryn";
    struct stat info { };
    ASSERT_EQ(stat(program.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0755u);
    EXPECT_EQ(read_file(program), read_file(build));
    // What "get_install_location_status" tests for.
    EXPECT_NE(program.string().find("/Applications/"), std::string::npos);

    auto entry = read_file(home / ".local" / "share" / "applications" / "tessaryn.desktop");
    EXPECT_NE(entry.find("[Desktop Entry]\nType=Application\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("Name=Tessaryn\n"), std::string::npos);
    EXPECT_NE(entry.find("Exec=\"" + program.string() + "\"\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("Icon=tessaryn\n"), std::string::npos);
    for (auto const& left : fs::directory_iterator(program.parent_path()))
        EXPECT_TRUE(left.path().filename() == "tessaryn" || left.path().filename() == "icons") << left.path();

    // Installing again replaces the program in place.
    EXPECT_EQ(test_support::run_program({ TESSARYN_SOURCE_DIR "/scripts/install", "--binary", build.string(),
                  "--prefix", program.parent_path().string() }),
        0);
    fs::remove_all(home);
}
