// tessaryn-transcribe <model.bin> <file.wav> [--prompt <text>] [--threads <n>]
#include "transcribe_command.hpp"

int main(int argc, char** argv)
{
    return tessaryn::dev::run_transcribe_command(std::vector<std::string>(argv + 1, argv + argc));
}
