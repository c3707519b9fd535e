// engine_probe <model.bin> <samples.f32> <token>... : the mel, encoder output and the
// decoder's logits after each token, as raw f32 files in the current folder:
// probe_mel.f32 (n_mels x 3000), probe_encoder.f32 (1500 x n_state), probe_logits.f32.
#include "engine/decoder.hpp"
#include "engine/encoder.hpp"
#include "engine/mel.hpp"
#include "engine/model.hpp"
#include "engine/model_loader.hpp"
#include "engine/thread_pool.hpp"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

template<typename Container> void write_floats(char const* path, Container const& values)
{
    std::ofstream out(path, std::ios::binary);
    out.write(
        reinterpret_cast<char const*>(values.data()), static_cast<std::streamsize>(values.size() * sizeof(float)));
}

}

int main(int argc, char** argv)
{
    using namespace tessaryn::engine;
    if (argc < 4) {
        std::fprintf(stderr, "usage: engine_probe <model.bin> <samples.f32> <token>...\n");
        return 2;
    }
    auto model = load_model_file(argv[1]);
    if (!model) {
        std::fprintf(stderr, "%s\n", model.error().c_str());
        return 1;
    }
    std::ifstream in(argv[2], std::ios::binary);
    std::vector<char> raw((std::istreambuf_iterator<char>(in)), {});
    std::vector<float> samples(raw.size() / sizeof(float));
    std::copy_n(raw.data(), samples.size() * sizeof(float), reinterpret_cast<char*>(samples.data()));

    ThreadPool pool(2);
    MelSpectrogram mel = compute_log_mel(samples, model->mel_filters, model->hparams.n_mels, pool);
    std::vector<float> window;
    for (int band = 0; band < mel.n_mel; ++band)
        for (int frame = 0; frame < CHUNK_FRAMES; ++frame)
            window.push_back(mel.at(band, frame));
    write_floats("probe_mel.f32", window);

    EncoderScratch encoder = make_encoder_scratch(*model, nullptr);
    encode(pool, *model, mel, 0, encoder);
    write_floats("probe_encoder.f32", encoder.output);

    DecoderState decoder = make_decoder_state(*model);
    compute_cross_cache(pool, *model, encoder.output, encoder.hidden, decoder);
    std::vector<float> logits;
    for (int i = 3; i < argc; ++i) {
        Token token[] = { static_cast<Token>(std::atoi(argv[i])) };
        decode(pool, *model, token, decoder);
        logits.insert(logits.end(), decoder.logits.begin(), decoder.logits.end());
    }
    write_floats("probe_logits.f32", logits);
    return 0;
}
