// Showing a folder where the desktop has no program for folders must fail, so the page can
// offer the path instead; with one, the folder is handed to it. Each case runs in a child
// process: the desktop's program lists are read once per process.

#include "platform/linux/dbus/xdg_opener.hpp"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;
using tessaryn::platform::linux_impl::XdgOpener;

namespace {

struct Desktop {
    fs::path root = fs::temp_directory_path() / ("tessaryn-opener-" + std::to_string(getpid()));
    Desktop() { fs::create_directories(root / "data" / "applications"); }
    ~Desktop() { fs::remove_all(root); }

    // A program for folders that leaves a mark with the folder it was given. The mark is
    // written aside and renamed, so that it never exists half written.
    void add_folder_program() const
    {
        auto script = root / "show-folder";
        auto mark = (root / "shown").string();
        std::ofstream(script) << "#!/bin/sh\necho \"$1\" > '" << mark << ".part' && mv '" << mark << ".part' '" << mark
                              << "'\n";
        fs::permissions(script, fs::perms::owner_all);
        std::ofstream(root / "data" / "applications" / "folders.desktop")
            << "[Desktop Entry]\nType=Application\nName=Folders\nExec=" << script.string()
            << " %f\nMimeType=inode/directory;\n";
        std::ofstream(root / "config" / "mimeapps.list") << "[Default Applications]\ninode/directory=folders.desktop\n";
    }
};

// The reveal's outcome in a child with this desktop's folders: 0 shown, 1 refused, 2 other.
int reveal_in_child(Desktop const& desktop, fs::path const& item, std::string* message)
{
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0)
        return 2;
    pid_t child = fork();
    if (child == 0) {
        close(pipe_ends[0]);
        fs::create_directories(desktop.root / "config");
        setenv("XDG_DATA_HOME", (desktop.root / "data").c_str(), 1);
        setenv("XDG_DATA_DIRS", (desktop.root / "none").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (desktop.root / "config").c_str(), 1);
        setenv("XDG_CONFIG_DIRS", (desktop.root / "none").c_str(), 1);
        setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1);
        unsetenv("XDG_CURRENT_DESKTOP");
        XdgOpener opener;
        auto result = opener.reveal(item);
        std::string text = result ? "" : result.error().message();
        [[maybe_unused]] auto written = write(pipe_ends[1], text.data(), text.size());
        _exit(result ? 0 : 1);
    }
    close(pipe_ends[1]);
    char buffer[512];
    ssize_t count;
    while ((count = read(pipe_ends[0], buffer, sizeof buffer)) > 0)
        message->append(buffer, size_t(count));
    close(pipe_ends[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 2;
}

TEST(XdgOpener, ShowingAFolderNeedsAProgramForFolders)
{
    Desktop bare;
    std::string message;
    EXPECT_EQ(reveal_in_child(bare, bare.root / "data" / "tessaryn", &message), 1);
    EXPECT_EQ(message, "No file manager is set up on this computer to show folders");

    Desktop equipped;
    fs::create_directories(equipped.root / "config");
    equipped.add_folder_program();
    message.clear();
    EXPECT_EQ(reveal_in_child(equipped, equipped.root / "data" / "tessaryn", &message), 0) << message;
    // xdg-open hands the item's folder to the program in the background.
    auto mark = equipped.root / "shown";
    for (int i = 0; i < 100 && !fs::exists(mark); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::string shown;
    std::getline(std::ifstream(mark), shown);
    EXPECT_EQ(shown, (equipped.root / "data").string());
}

}
