// tessaryn-dev: drive the real core from a shell, without windows.
//
//     tessaryn-dev invoke get_settings
//     tessaryn-dev invoke save_settings '{"openaiApiKey":"sk-..."}'

#include "base/log/log.hpp"
#include "tools/dev/invoke_command.hpp"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

// Subcommands of other areas, present when their folder is built (tools/dev/CMakeLists.txt).
// Each takes the words after its name and returns the exit status.
#ifdef TESSARYN_DEV_HAS_TRANSCRIBE
#include "transcribe_command.hpp"
#endif
#ifdef TESSARYN_DEV_HAS_DICTATE
namespace tessaryn::dev {
int run_dictate_command(std::vector<std::string> const& args);
}
#endif

namespace {

int usage()
{
    std::fputs("usage: tessaryn-dev invoke <command> [<json-args>]\n", stderr);
#ifdef TESSARYN_DEV_HAS_DICTATE
    std::fputs("       tessaryn-dev dictate <file.wav> [--mode <id>] [--target <app>]\n", stderr);
#endif
#ifdef TESSARYN_DEV_HAS_TRANSCRIBE
    std::fputs("       tessaryn-dev transcribe <model.bin> <file.wav> [--prompt <text>] [--threads <n>]\n", stderr);
#endif
    return 2;
}

}

int main(int argc, char** argv)
{
    tessaryn::log::init_from_env();
    if (argc < 2)
        return usage();
    std::string_view subcommand = argv[1];
    // The subcommand's own arguments, without the program and subcommand names.
    std::vector<std::string> args(argv + 2, argv + argc);
    if (subcommand == "invoke")
        return tessaryn::dev::run_invoke_command(args);
#ifdef TESSARYN_DEV_HAS_DICTATE
    if (subcommand == "dictate")
        return tessaryn::dev::run_dictate_command(args);
#endif
#ifdef TESSARYN_DEV_HAS_TRANSCRIBE
    if (subcommand == "transcribe")
        return tessaryn::dev::run_transcribe_command(args);
#endif
    return usage();
}
