#include "platform/linux/wayland/helper_process.hpp"

#include "base/system/os_error.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <sstream>

extern char** environ;

namespace tessaryn::platform::wayland {

namespace {

    using Clock = std::chrono::steady_clock;

    struct Pipe {
        int read { -1 };
        int write { -1 };
        ~Pipe()
        {
            if (read >= 0)
                ::close(read);
            if (write >= 0)
                ::close(write);
        }
    };

    bool make_pipe(Pipe& pipe)
    {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return false;
        pipe.read = fds[0];
        pipe.write = fds[1];
        return true;
    }

    void drain(int fd, std::string& into)
    {
        char buffer[4096];
        ssize_t got;
        while ((got = ::read(fd, buffer, sizeof buffer)) > 0)
            into.append(buffer, static_cast<size_t>(got));
    }

    int exit_status(int wait_status)
    {
        if (WIFEXITED(wait_status))
            return WEXITSTATUS(wait_status);
        if (WIFSIGNALED(wait_status))
            return 128 + WTERMSIG(wait_status);
        return 1;
    }

    // The helper with `input_fd` as its standard input and `error_fd` as its standard error.
    Result<pid_t> spawn_helper(std::vector<std::string> const& argv, int input_fd, int error_fd)
    {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input_fd, STDIN_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, error_fd, STDERR_FILENO);
        std::vector<char*> args;
        for (auto const& arg : argv)
            args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        pid_t pid = -1;
        int spawned = ::posix_spawnp(&pid, argv[0].c_str(), &actions, nullptr, args.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0)
            return fail("cannot start " + argv[0], os_error(spawned));
        return pid;
    }

    // As much of `input` as the helper takes; one that does not read all of it gets a
    // broken pipe, not us a signal.
    void write_all(int fd, std::string_view input)
    {
        struct sigaction ignore {
        }, previous {};
        ignore.sa_handler = SIG_IGN;
        ::sigaction(SIGPIPE, &ignore, &previous);
        size_t written = 0;
        while (written < input.size()) {
            ssize_t put = ::write(fd, input.data() + written, input.size() - written);
            if (put <= 0)
                break;
            written += static_cast<size_t>(put);
        }
        ::sigaction(SIGPIPE, &previous, nullptr);
    }

    // Collects standard error until the helper exits; kills it at the deadline.
    Result<HelperExit> wait_for_exit(
        pid_t pid, std::string const& name, int error_fd, std::chrono::milliseconds timeout)
    {
        HelperExit exit;
        auto deadline = Clock::now() + timeout;
        for (;;) {
            int status = 0;
            pid_t done = ::waitpid(pid, &status, WNOHANG);
            if (done == pid) {
                drain(error_fd, exit.standard_error);
                exit.status = exit_status(status);
                return exit;
            }
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
                return fail(name + " did not finish within " + std::to_string(timeout.count()) + " ms");
            }
            pollfd watch { error_fd, POLLIN, 0 };
            // Short slices: the exit itself is not a file event once standard error is shared.
            ::poll(&watch, 1, static_cast<int>(std::min<long>(left.count(), 10)));
            drain(error_fd, exit.standard_error);
        }
    }

}

bool helper_available(std::string_view name)
{
    char const* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "/usr/local/bin:/usr/bin:/bin");
    for (std::string folder; std::getline(folders, folder, ':');) {
        if (folder.empty())
            continue;
        auto candidate = std::filesystem::path(folder) / name;
        if (::access(candidate.c_str(), X_OK) == 0)
            return true;
    }
    return false;
}

Result<HelperExit> run_helper(
    std::vector<std::string> const& argv, std::string_view input, std::chrono::milliseconds timeout)
{
    if (argv.empty())
        return fail("no helper program named");
    Pipe in, err;
    if (!make_pipe(in) || !make_pipe(err))
        return fail("cannot make pipes for " + argv[0], os_error(errno));
    ::fcntl(err.read, F_SETFL, O_NONBLOCK);
    TRY_ASSIGN(pid, spawn_helper(argv, in.read, err.write));
    ::close(in.read);
    in.read = -1;
    ::close(err.write);
    err.write = -1;
    write_all(in.write, input);
    ::close(in.write);
    in.write = -1;
    return wait_for_exit(pid, argv[0], err.read, timeout);
}

}
