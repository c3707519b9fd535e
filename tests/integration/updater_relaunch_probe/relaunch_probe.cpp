// relaunch_probe <folder> [--update]
//
// First run (no <folder>/first.pid yet): records its PID, arranges its relaunch, with
// --update replaces its own executable by a script (as an update would), then exits.
// Relaunched run: writes "<pid> <ppid> <executable> <arguments…>" to <folder>/relaunched.
#include "shell/plugins/relaunch.hpp"
#include "updater/replace_file.hpp"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

using namespace tessaryn;
using namespace tessaryn::shell;
using namespace tessaryn::updater;

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    std::filesystem::path folder = argv[1];
    if (std::filesystem::exists(folder / "first.pid")) {
        std::ofstream out(folder / "relaunched.tmp");
        out << getpid() << ' ' << getppid() << ' ' << std::filesystem::read_symlink("/proc/self/exe").string();
        for (int i = 1; i < argc; ++i)
            out << ' ' << argv[i];
        out.close();
        std::filesystem::rename(folder / "relaunched.tmp", folder / "relaunched");
        return 0;
    }

    std::ofstream(folder / "first.pid") << getpid();
    auto image = capture_current_process();
    if (!image)
        return 3;
    if (auto armed = relaunch_after_exit(*image); !armed) {
        std::fprintf(stderr, "%s\n", armed.error().message().c_str());
        return 4;
    }
    if (argc > 2 && std::string_view(argv[2]) == "--update") {
        auto script = "#!/bin/sh\n"
                      "echo \"$$ $PPID updated $*\" > \"$1/relaunched.tmp\"\n"
                      "mv \"$1/relaunched.tmp\" \"$1/relaunched\"\n";
        if (!replace_file(image->executable, script))
            return 5;
    }
    // The relaunched program must not start before this one has ended.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return 0;
}
