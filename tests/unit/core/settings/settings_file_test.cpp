#include "core/settings/settings_file.hpp"
#include "support/temp_settings_home.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <set>

namespace tessaryn {
namespace {

    namespace fs = std::filesystem;
    using test_support::TempSettingsHome;

    std::string contents(fs::path const& path)
    {
        std::ifstream file(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    }

    void write(fs::path const& path, std::string const& text)
    {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }

    mode_t mode_of(fs::path const& path)
    {
        struct stat status { };
        EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
        return status.st_mode & 07777;
    }

    std::set<std::string> names_in(fs::path const& folder)
    {
        std::set<std::string> names;
        for (auto const& entry : fs::directory_iterator(folder))
            names.insert(entry.path().filename().string());
        return names;
    }

    // The pid of a process that has ended (and been reaped).
    pid_t ended_pid()
    {
        pid_t child = ::fork();
        if (child == 0)
            ::_exit(0);
        ::waitpid(child, nullptr, 0);
        return child;
    }

    TEST(SettingsFile, AWriteThroughASymbolicLinkReplacesTheFileItEndsAt)
    {
        struct Case {
            char const* name;
            // Links from config.json, the last one to the real file; relative ones resolve
            // against the folder of the link that holds them.
            std::vector<std::string> links;
            fs::path real;
            bool real_exists;
        };
        TempSettingsHome home;
        auto dotfiles = home.root() / "dotfiles";
        Case const cases[] = {
            { "absolute", { (dotfiles / "tessaryn.json").string() }, dotfiles / "tessaryn.json", true },
            { "relative", { "../dotfiles/tessaryn.json" }, dotfiles / "tessaryn.json", true },
            { "chain", { (dotfiles / "hop").string(), "tessaryn.json" }, dotfiles / "tessaryn.json", true },
            { "dangling", { (dotfiles / "new.json").string() }, dotfiles / "new.json", false },
        };
        for (auto const& c : cases) {
            fs::remove_all(home.root() / "tessaryn");
            fs::remove_all(dotfiles);
            fs::create_directories(home.config_file().parent_path());
            fs::create_directories(dotfiles);
            if (c.real_exists)
                write(c.real, "old");
            fs::create_symlink(c.links[0], home.config_file());
            if (c.links.size() == 2)
                fs::create_symlink(c.links[1], dotfiles / "hop");

            ASSERT_TRUE(settings::replace_settings_file(home.config_file(), "new")) << c.name;
            EXPECT_TRUE(fs::is_symlink(home.config_file())) << c.name;
            EXPECT_EQ(contents(c.real), "new") << c.name;
            EXPECT_EQ(contents(home.config_file()), "new") << c.name;
            // The temporary file was made beside the real file and is gone.
            EXPECT_EQ(names_in(home.config_file().parent_path()), std::set<std::string> { "config.json" }) << c.name;
            auto expected = std::set<std::string> { c.real.filename().string() };
            if (c.links.size() == 2)
                expected.insert("hop");
            EXPECT_EQ(names_in(dotfiles), expected) << c.name;
        }
    }

    TEST(SettingsFile, TheNewFileKeepsTheOldModeAndAFirstOneFollowsTheMask)
    {
        TempSettingsHome home;
        auto file = home.config_file();
        for (mode_t mode : { 0600, 0640, 0664, 0400 }) {
            write(file, "old");
            ASSERT_EQ(::chmod(file.c_str(), mode), 0);
            ASSERT_TRUE(settings::replace_settings_file(file, "new")) << std::oct << mode;
            EXPECT_EQ(mode_of(file), mode) << std::oct << mode;
            EXPECT_EQ(contents(file), "new");
        }

        for (mode_t mask : { 022, 077, 002 }) {
            fs::remove(file);
            mode_t saved = ::umask(mask);
            auto written = settings::replace_settings_file(file, "first");
            ::umask(saved);
            ASSERT_TRUE(written);
            EXPECT_EQ(mode_of(file), 0666 & ~mask) << std::oct << mask;
        }
    }

    TEST(SettingsFile, ASuccessfulWriteRemovesTheTemporariesOfWritersThatNoLongerRun)
    {
        TempSettingsHome home;
        auto folder = home.config_file().parent_path();
        pid_t dead = ended_pid();
        pid_t alive = ::fork();
        if (alive == 0) {
            ::pause();
            ::_exit(0);
        }
        auto name = [](pid_t pid, std::string_view counter) {
            return ".config.json." + std::to_string(pid) + "-" + std::string(counter) + ".tmp";
        };
        std::set<std::string> const stale { name(dead, "0"), name(dead, "17") };
        std::set<std::string> const kept {
            name(alive, "0"), // its writer may still be writing it
            name(::getpid(), "99"), // so may another thread of this process
            ".config.json.x-0.tmp",
            ".config.json." + std::to_string(dead) + "-.tmp",
            ".config.json." + std::to_string(dead) + "-1.tmp.bak",
            ".other.json." + std::to_string(dead) + "-0.tmp",
            "notes.txt",
        };
        for (auto const& file : stale)
            write(folder / file, std::string(1 << 20, 'x'));
        for (auto const& file : kept)
            write(folder / file, "x");

        fs::create_directories(folder / "config.json");
        EXPECT_FALSE(settings::replace_settings_file(home.config_file(), "{}"));
        EXPECT_TRUE(fs::exists(folder / *stale.begin())) << "only a successful write cleans up";
        fs::remove(folder / "config.json");

        ASSERT_TRUE(settings::replace_settings_file(home.config_file(), "{}"));
        ::kill(alive, SIGKILL);
        ::waitpid(alive, nullptr, 0);
        auto expected = kept;
        expected.insert("config.json");
        EXPECT_EQ(names_in(folder), expected);
    }

}
}
