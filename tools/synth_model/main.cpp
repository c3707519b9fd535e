// synth_model <tiny|base> <random|scripted> <out.bin> [--f32] [--stored-vocab 50256|50257] [--seed N]
#include "synth_model/synth_model.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    using namespace tessaryn::synth;
    if (argc < 4) {
        std::fprintf(stderr,
            "usage: synth_model <tiny|base> <random|scripted> <out.bin> [--f32] [--stored-vocab N] [--seed N]\n");
        return 2;
    }
    std::string size = argv[1], kind_name = argv[2];
    Kind kind = kind_name == "scripted" ? Kind::Scripted : Kind::Random;
    if ((size != "tiny" && size != "base") || (kind_name != "scripted" && kind_name != "random")) {
        std::fprintf(stderr, "synth_model: unknown size or kind\n");
        return 2;
    }
    Options options = size == "base" ? base(kind) : tiny(kind);
    for (int i = 4; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--f32")
            options.f16 = false;
        else if (arg == "--stored-vocab" && i + 1 < argc)
            options.stored_vocab = std::atoi(argv[++i]);
        else if (arg == "--seed" && i + 1 < argc)
            options.seed = static_cast<uint32_t>(std::atoi(argv[++i]));
        else {
            std::fprintf(stderr, "synth_model: unknown option %s\n", arg.c_str());
            return 2;
        }
    }
    if (!write_model_file(options, argv[3])) {
        std::fprintf(stderr, "synth_model: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
