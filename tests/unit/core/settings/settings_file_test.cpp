#include "core/settings/settings_file.hpp"
#include "core/settings/settings_store.hpp"
#include "headless/in_memory_credential_store.hpp"
#include "support/log_capture.hpp"
#include "support/temp_settings_home.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <set>

namespace tessaryn {
namespace {

    namespace fs = std::filesystem;
    using headless::InMemoryCredentialStore;
    using test_support::LogCapture;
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

    // A file far larger than any settings file is not read: the defaults and one warning.
    TEST(SettingsFile, AFileOverTheSizeLimitIsNotReadAndReadersGetDefaults)
    {
        for (off_t const size : { (off_t(64) << 20) + 1, off_t(100) << 20 }) {
            TempSettingsHome home;
            InMemoryCredentialStore secrets;
            home.write_config("");
            ASSERT_EQ(::truncate(home.config_file().c_str(), size), 0);
            struct stat before { };
            ASSERT_EQ(::stat(home.config_file().c_str(), &before), 0);

            LogCapture logs;
            Config expected;
            expected.default_mode = "clean-text";
            EXPECT_EQ(load_settings(secrets), expected) << size;
            auto lines = logs.lines();
            ASSERT_EQ(lines.size(), 1u) << size;
            EXPECT_EQ(lines[0].level, log::Level::Warn);
            EXPECT_EQ(lines[0].message,
                home.config_file().string()
                    + " is larger than 64 MiB, so it is not read: the settings are the defaults");

            struct stat after { };
            ASSERT_EQ(::stat(home.config_file().c_str(), &after), 0);
            EXPECT_EQ(after.st_size, size);
            EXPECT_EQ(after.st_blocks, before.st_blocks) << "the sparse file was filled";
            EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
            EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
        }
    }

    // What stands at a path, to tell that a refused write left it as it was.
    struct Node {
        mode_t type;
        dev_t device;
        std::set<std::string> entries;

        bool operator==(Node const&) const = default;
    };

    Node node_at(fs::path const& path)
    {
        struct stat status { };
        EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
        Node node { status.st_mode & S_IFMT, status.st_rdev, {} };
        if (S_ISDIR(status.st_mode)) {
            for (auto const& entry : fs::directory_iterator(path))
                node.entries.insert(entry.path().filename().string());
        }
        return node;
    }

    // config.json links to `target`, which is `made`: a writer must fail with its own
    // message and leave the link, the target and both folders as they were.
    void expect_write_through_link_refused(TempSettingsHome const& home, fs::path const& target, Node const& made)
    {
        InMemoryCredentialStore secrets;
        fs::create_directories(home.config_file().parent_path());
        fs::create_symlink(target, home.config_file());
        auto const settings_folder = node_at(home.config_file().parent_path());
        auto const target_folder = node_at(target.parent_path());

        auto result = complete_onboarding(secrets);
        ASSERT_FALSE(result) << target;
        EXPECT_EQ(result.error().message(), "Failed to write onboarding flag");
        EXPECT_EQ(fs::read_symlink(home.config_file()), target);
        EXPECT_EQ(node_at(target), made) << target;
        EXPECT_EQ(node_at(home.config_file().parent_path()), settings_folder);
        EXPECT_EQ(node_at(target.parent_path()), target_folder);
        // Readers are not held up by it either.
        EXPECT_EQ(load_settings(secrets).default_mode, "clean-text");
    }

    TEST(SettingsFile, AWriteThroughALinkToAFifoOrAFolderIsRefused)
    {
        {
            TempSettingsHome home;
            auto fifo = home.root() / "elsewhere" / "pipe";
            fs::create_directories(fifo.parent_path());
            ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
            expect_write_through_link_refused(home, fifo, { S_IFIFO, 0, {} });
        }
        {
            TempSettingsHome home;
            auto folder = home.root() / "elsewhere" / "folder";
            fs::create_directories(folder);
            std::ofstream(folder / "inside") << "x";
            expect_write_through_link_refused(home, folder, { S_IFDIR, 0, { "inside" } });
        }
    }

    // As root, the write once replaced /dev/zero with a regular file holding the settings.
    TEST(SettingsFile, AWriteThroughALinkToADeviceIsRefused)
    {
        TempSettingsHome home;
        auto device = home.root() / "elsewhere" / "zero";
        fs::create_directories(device.parent_path());
        dev_t const zero = makedev(1, 5);
        if (::mknod(device.c_str(), S_IFCHR | 0666, zero) != 0)
            GTEST_SKIP() << "making a device node needs root: " << std::strerror(errno);
        expect_write_through_link_refused(home, device, { S_IFCHR, zero, {} });
    }

}
}
