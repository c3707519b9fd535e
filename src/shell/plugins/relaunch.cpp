#include "shell/plugins/relaunch.hpp"

#include "base/system/os_error.hpp"

#include <fmt/format.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace tessaryn::shell {

namespace {

    // Runs in the forked watcher: only async-signal-safe calls until exec.
    [[noreturn]] void watch_and_exec(int wait_fd, pid_t parent, char const* path, char* const* argv)
    {
        // Keep nothing of the parent but the standard streams and the pipe it holds open.
        if (wait_fd > 3)
            ::close_range(3, static_cast<unsigned>(wait_fd) - 1, 0);
        ::close_range(wait_fd < 3 ? 3 : static_cast<unsigned>(wait_fd) + 1, UINT_MAX, 0);
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);

        // The write end closes when the parent process ends, whatever way it ends.
        char byte;
        while (true) {
            auto got = ::read(wait_fd, &byte, 1);
            if (got == 0 || (got < 0 && errno != EINTR))
                break;
        }
        ::close(wait_fd);
        // The pipe closes while the parent is still exiting; it has ended once this process is
        // no longer its child. Wait for that (briefly), so the new program never sees it.
        timespec const pause { 0, 1'000'000 };
        for (int waited = 0; ::getppid() == parent && waited < 2000; ++waited)
            ::nanosleep(&pause, nullptr);
        ::execv(path, argv);
        ::_exit(127);
    }

}

Result<void> relaunch_after_exit(ProcessImage const& image)
{
    std::string path = image.executable.string();
    std::vector<std::string> arguments = image.arguments.empty() ? std::vector { path } : image.arguments;
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return fail(fmt::format("Failed to restart: {}", describe_os_error(errno)));
    pid_t parent = ::getpid();
    pid_t pid = ::fork();
    if (pid < 0) {
        int error = errno;
        ::close(fds[0]);
        ::close(fds[1]);
        return fail(fmt::format("Failed to restart: {}", describe_os_error(error)));
    }
    if (pid == 0) {
        ::close(fds[1]);
        watch_and_exec(fds[0], parent, path.c_str(), argv.data());
    }
    // The write end stays open, close-on-exec, until this process ends.
    ::close(fds[0]);
    return {};
}

}
