#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Outcome {
    int exit_status { -1 };
    std::string out;
    std::string err;
};

std::string read_all(std::filesystem::path const& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Runs the program with exactly this environment, its output in files of `folder`.
Outcome run_program(std::vector<std::string> const& environment, std::filesystem::path const& folder)
{
    std::vector<char*> envp;
    for (auto const& entry : environment)
        envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);
    auto out = folder / "stdout";
    auto err = folder / "stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    char* argv[] = { const_cast<char*>(TESSARYN_APP_BINARY), nullptr };
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, TESSARYN_APP_BINARY, &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    Outcome outcome;
    if (spawned != 0)
        return outcome;
    int status = 0;
    waitpid(pid, &status, 0);
    outcome.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    outcome.out = read_all(out);
    outcome.err = read_all(err);
    std::filesystem::remove(out);
    std::filesystem::remove(err);
    return outcome;
}

TEST(NoDisplay, StartedWithoutADisplayTheProgramSaysSoAndExitsWithOneTouchingNothing)
{
    auto folder = std::filesystem::temp_directory_path() / ("tessaryn-no-display-" + std::to_string(getpid()));
    auto home = folder / "home";
    std::filesystem::create_directories(home);
    std::vector<std::vector<std::string>> const environments {
        {},
        { "HOME=" + home.string(), "XDG_CONFIG_HOME=" + (home / "config").string(),
            "XDG_DATA_HOME=" + (home / "data").string(), "XDG_RUNTIME_DIR=" + (home / "run").string() },
        { "HOME=" + home.string(), "DISPLAY=", "WAYLAND_DISPLAY=" },
    };
    for (auto const& environment : environments) {
        SCOPED_TRACE(testing::PrintToString(environment));
        auto outcome = run_program(environment, folder);
        EXPECT_EQ(outcome.exit_status, 1);
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(outcome.err, "Tessaryn: no graphical display found (neither DISPLAY nor WAYLAND_DISPLAY is set)\n");
        EXPECT_TRUE(std::filesystem::is_empty(home)) << "the program wrote into its home";
    }
    std::filesystem::remove_all(folder);
}

}
