#include "model_fixture.hpp"

#include "engine/half.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

namespace tessaryn::engine::test {
namespace {

    // The bytes written to a file and loaded from it, mapped as a dictation loads them.
    std::expected<Model, std::string> load_file_bytes(Bytes const& bytes)
    {
        auto path = std::filesystem::temp_directory_path() / ("model-load-" + std::to_string(::getpid()) + ".bin");
        {
            std::ofstream out(path, std::ios::binary);
            out.write(reinterpret_cast<char const*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        }
        auto model = load_model_file(path.c_str());
        std::filesystem::remove(path);
        return model;
    }

    TEST(ModelLoader, LoadsEveryTensorOfTheTinyModel)
    {
        for (bool tell_size : { true, false }) {
            auto model = load_bytes(tiny_random_bytes(), tell_size);
            ASSERT_TRUE(model) << model.error();
            EXPECT_EQ(model->hparams.n_vocab, 51864);
            EXPECT_EQ(model->hparams.n_audio_state, 64);
            EXPECT_EQ(model->tensors.size(), 7u + 15u * 2 + 4u + 24u * 3);
            EXPECT_EQ(model->encoder_layers.size(), 2u);
            EXPECT_EQ(model->decoder_layers.size(), 3u);
            EXPECT_EQ(model->token_embedding->type, TensorType::F16);
            // Vectors and positional embeddings are f32 in an f16 file, and stay so.
            EXPECT_EQ(model->decoder_pos->type, TensorType::F32);
            EXPECT_EQ(model->mel_filters.size(), 80u * 201u);
        }
    }

    TEST(ModelLoader, AcceptsBothStoredVocabularySizesAndF32Files)
    {
        struct Case {
            int32_t stored;
            bool f16;
            char const* eot_text;
        };
        for (auto const& c : { Case { 50257, true, "<|endoftext|>" }, Case { 50256, true, "[_EOT_]" },
                 Case { 50256, false, "[_EOT_]" } }) {
            auto options = synth::tiny(synth::Kind::Random);
            options.stored_vocab = c.stored;
            options.f16 = c.f16;
            auto model = load_bytes(synth::model_bytes(options));
            ASSERT_TRUE(model) << model.error();
            EXPECT_EQ(model->vocab.size(), 51864);
            EXPECT_EQ(model->vocab.text(220), " ");
            EXPECT_EQ(model->vocab.text(50256), c.eot_text);
            EXPECT_EQ(model->vocab.text(50363), "[_TT_0]");
            EXPECT_EQ(model->token_embedding->type, c.f16 ? TensorType::F16 : TensorType::F32);
        }
    }

    // Every tensor holds exactly its bytes of the file, aligned for vector loads, whether the
    // loader reads straight into its arena or (size unknown, a tensor past one read chunk)
    // gathers the data first.
    TEST(ModelLoader, HoldsEveryTensorsBytesWhetherOrNotTheSizeIsKnown)
    {
        auto wide = synth::tiny(synth::Kind::Random);
        wide.f16 = false;
        wide.n_state = 96; // a 20 MB token embedding
        for (Bytes const& bytes : { tiny_random_bytes(), synth::model_bytes(wide) }) {
            for (bool tell_size : { true, false }) {
                auto model = load_bytes(bytes, tell_size);
                ASSERT_TRUE(model) << model.error();
                for (auto const& [name, tensor] : model->tensors) {
                    auto record = find_record(bytes, name);
                    ASSERT_TRUE(record) << name;
                    ASSERT_EQ(tensor.data.size(), static_cast<size_t>(tensor.count()) * element_size(tensor.type));
                    EXPECT_EQ(reinterpret_cast<uintptr_t>(tensor.data.data()) % 64, 0u) << name;
                    EXPECT_EQ(std::memcmp(tensor.data.data(), bytes.data() + record->end - tensor.data.size(),
                                  tensor.data.size()),
                        0)
                        << name << (tell_size ? " (size known)" : " (size unknown)");
                }
            }
        }
    }

    // A file is read headers first, then its tensor data in parallel pieces: the result
    // must be the same model as a sequential read, and a short file must still fail.
    TEST(ModelLoader, ReadsAFileLikeAStream)
    {
        auto wide = synth::tiny(synth::Kind::Random);
        wide.f16 = false;
        wide.n_state = 96; // a 20 MB token embedding, read in several pieces
        std::string path = ::testing::TempDir() + "tessaryn-loader-" + std::to_string(getpid()) + ".bin";
        for (Bytes const& bytes : { tiny_random_bytes(), synth::model_bytes(wide) }) {
            auto write = [&](size_t length) {
                std::ofstream out(path, std::ios::binary | std::ios::trunc);
                out.write(reinterpret_cast<char const*>(bytes.data()), static_cast<std::streamsize>(length));
            };
            write(bytes.size());
            auto from_file = load_model_file(path.c_str());
            auto from_stream = load_bytes(bytes);
            ASSERT_TRUE(from_file) << from_file.error();
            ASSERT_TRUE(from_stream) << from_stream.error();
            ASSERT_EQ(from_file->tensors.size(), from_stream->tensors.size());
            for (auto const& [name, tensor] : from_stream->tensors) {
                Tensor const& read = from_file->tensors.at(name);
                ASSERT_EQ(read.type, tensor.type) << name;
                ASSERT_EQ(read.data.size(), tensor.data.size()) << name;
                EXPECT_EQ(std::memcmp(read.data.data(), tensor.data.data(), tensor.data.size()), 0) << name;
                // The engine reads f32 data as floats wherever the file put it.
                if (read.type == TensorType::F32) {
                    EXPECT_EQ(reinterpret_cast<uintptr_t>(read.data.data()) % alignof(float), 0u) << name;
                }
            }
            for (size_t length : { tensors_offset(bytes) + 40, bytes.size() - 1 }) {
                write(length);
                auto cut = load_model_file(path.c_str());
                ASSERT_FALSE(cut) << "length " << length;
                EXPECT_NE(cut.error().find("unexpected end of file"), std::string::npos) << cut.error();
            }
        }
        std::remove(path.c_str());
    }

    // A vector stored as f16 is widened, since the engine reads vectors as f32.
    TEST(ModelLoader, WidensF16VectorsToF32)
    {
        Bytes bytes = tiny_random_bytes();
        auto record = *find_record(bytes, "decoder.ln.bias");
        size_t data_at = record.end - 64 * sizeof(float);
        std::vector<uint16_t> halves(64);
        for (size_t i = 0; i < halves.size(); ++i) {
            float value;
            std::memcpy(&value, bytes.data() + data_at + i * sizeof(float), sizeof value);
            halves[i] = float_to_half(value);
        }
        write_i32(bytes, record.offset + 8, 1);
        bytes.erase(bytes.begin() + static_cast<long>(data_at), bytes.begin() + static_cast<long>(record.end));
        auto const* raw = reinterpret_cast<uint8_t const*>(halves.data());
        bytes.insert(bytes.begin() + static_cast<long>(data_at), raw, raw + halves.size() * sizeof(uint16_t));
        for (int source = 0; source < 3; ++source) {
            auto model = source == 2 ? load_file_bytes(bytes) : load_bytes(bytes, source == 0);
            ASSERT_TRUE(model) << model.error();
            Tensor const& bias = *model->decoder_ln.bias;
            ASSERT_EQ(bias.type, TensorType::F32);
            for (size_t i = 0; i < halves.size(); ++i)
                EXPECT_EQ(bias.f32()[i], half_to_float(halves[i])) << i;
        }
    }

    // The header check of a file, which must judge as the loader does.
    std::expected<void, std::string> check_bytes(Bytes const& bytes)
    {
        auto path = std::filesystem::temp_directory_path() / ("model-check-" + std::to_string(::getpid()) + ".bin");
        {
            std::ofstream out(path, std::ios::binary);
            out.write(reinterpret_cast<char const*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        }
        auto checked = check_model_file(path.c_str());
        std::filesystem::remove(path);
        return checked;
    }

    TEST(ModelLoader, TheHeaderCheckPassesCompleteFilesOfEitherType)
    {
        EXPECT_TRUE(check_bytes(tiny_random_bytes()));
        auto f32 = synth::tiny(synth::Kind::Random);
        f32.f16 = false;
        f32.stored_vocab = 50256;
        EXPECT_TRUE(check_bytes(synth::model_bytes(f32)));
        auto missing = check_model_file("/nonexistent/ggml-base.en.bin");
        ASSERT_FALSE(missing);
        EXPECT_NE(missing.error().find("cannot open"), std::string::npos);
    }

    TEST(ModelLoader, TruncatedFilesFailWithTheirPosition)
    {
        Bytes const& full = tiny_random_bytes();
        size_t tensors = tensors_offset(full);
        for (size_t length : { size_t { 0 }, size_t { 2 }, size_t { 20 }, size_t { 60 }, tensors - 3, tensors + 5,
                 tensors + 40, full.size() - 1 }) {
            Bytes cut(full.begin(), full.begin() + static_cast<long>(length));
            for (int source = 0; source < 3; ++source) {
                auto model = source == 2 ? load_file_bytes(cut) : load_bytes(cut, source == 0);
                ASSERT_FALSE(model) << "length " << length;
                EXPECT_NE(model.error().find("unexpected end of file"), std::string::npos) << model.error();
            }
            auto checked = check_bytes(cut);
            ASSERT_FALSE(checked) << "length " << length;
            EXPECT_NE(checked.error().find("unexpected end of file"), std::string::npos) << checked.error();
        }
    }

    // Each case edits the tiny model and names a fragment of the error it must give.
    struct Corruption {
        char const* name;
        std::function<void(Bytes&)> edit;
        char const* error;
    };

    TEST(ModelLoader, RejectsCorruptAndHostileFiles)
    {
        auto record = [](Bytes const& b, char const* name) { return *find_record(b, name); };
        std::vector<Corruption> const cases {
            { "bad magic", [](Bytes& b) { b[0] = 'x'; }, "bad magic" },
            { "negative vocabulary size", [](Bytes& b) { write_i32(b, 4, -5); },
                "invalid hyper-parameter n_vocab = -5" },
            { "huge state", [](Bytes& b) { write_i32(b, 12, 1 << 30); }, "n_audio_state" },
            { "text and audio state differ", [](Bytes& b) { write_i32(b, 4 + 6 * 4, 32); }, "n_text_state" },
            { "quantised file type", [](Bytes& b) { write_i32(b, 4 + 10 * 4, 2002); }, "unsupported file type 2" },
            { "mel filter size", [](Bytes& b) { write_i32(b, 4 + 11 * 4 + 4, 200); }, "mel filters" },
            { "vocabulary larger than n_vocab", [](Bytes& b) { write_i32(b, 4 + 11 * 4 + 8 + 80 * 201 * 4, 60000); },
                "vocabulary size 60000" },
            { "vocabulary entry length", [](Bytes& b) { write_i32(b, 4 + 11 * 4 + 8 + 80 * 201 * 4 + 4, -1); },
                "vocabulary entry 0 has length" },
            { "wrong shape", [&](Bytes& b) { write_i32(b, record(b, "encoder.ln_post.bias").offset + 12, 65); },
                "tensor 'encoder.ln_post.bias' has shape [65, 1, 1], expected [64, 1, 1]" },
            { "huge dimensions",
                [&](Bytes& b) {
                    auto r = record(b, "decoder.token_embedding.weight");
                    write_i32(b, r.offset + 12, 1 << 30);
                    write_i32(b, r.offset + 16, 1 << 30);
                },
                "has shape [1073741824, 1073741824, 1]" },
            { "negative dimension", [&](Bytes& b) { write_i32(b, record(b, "decoder.ln.weight").offset + 12, -64); },
                "dimension -64 is out of range" },
            { "unknown tensor", [&](Bytes& b) { b[record(b, "decoder.ln.weight").name_offset] = 'X'; },
                "unknown tensor 'Xecoder.ln.weight'" },
            { "missing tensor",
                [&](Bytes& b) {
                    auto r = record(b, "encoder.blocks.1.mlp.2.bias");
                    b.erase(b.begin() + static_cast<long>(r.offset), b.begin() + static_cast<long>(r.end));
                },
                "missing tensor 'encoder.blocks.1.mlp.2.bias'" },
            { "duplicate tensor",
                [&](Bytes& b) {
                    auto r = record(b, "decoder.ln.bias");
                    Bytes copy(b.begin() + static_cast<long>(r.offset), b.begin() + static_cast<long>(r.end));
                    b.insert(b.end(), copy.begin(), copy.end());
                },
                "appears twice" },
            { "quantised tensor", [&](Bytes& b) { write_i32(b, record(b, "decoder.ln.bias").offset + 8, 8); },
                "unsupported type 8" },
            { "negative name length", [&](Bytes& b) { write_i32(b, record(b, "decoder.ln.bias").offset + 4, -7); },
                "name length -7" },
            { "name past the end",
                [&](Bytes& b) {
                    auto r = record(b, "decoder.ln.bias");
                    b.resize(r.name_offset + 100);
                    write_i32(b, r.offset + 4, 250); // the record holds 15 + 256 bytes
                },
                "unexpected end of file while reading a tensor name" },
            { "too many dimensions", [&](Bytes& b) { write_i32(b, record(b, "decoder.ln.bias").offset, 7); },
                "7 dimensions" },
            { "bytes after the last tensor", [](Bytes& b) { b.insert(b.end(), 3, 0); },
                "unexpected end of file while reading a tensor header" },
            { "a second copy of the file after it", [](Bytes& b) { b.insert(b.end(), b.begin(), b.end()); },
                "tensor with 1734831468 dimensions" },
        };
        for (auto const& c : cases) {
            Bytes bytes = tiny_random_bytes();
            c.edit(bytes);
            for (int source = 0; source < 3; ++source) {
                auto model = source == 2 ? load_file_bytes(bytes) : load_bytes(bytes, source == 0);
                ASSERT_FALSE(model) << c.name;
                EXPECT_NE(model.error().find(c.error), std::string::npos) << c.name << ": " << model.error();
            }
            auto checked = check_bytes(bytes);
            ASSERT_FALSE(checked) << c.name;
            EXPECT_NE(checked.error().find(c.error), std::string::npos) << c.name << ": " << checked.error();
        }
    }

    TEST(ModelLoader, ReportsAFileThatCannotBeOpened)
    {
        auto model = load_model_file("/nonexistent/ggml-base.en.bin");
        ASSERT_FALSE(model);
        EXPECT_NE(model.error().find("cannot open '/nonexistent/ggml-base.en.bin'"), std::string::npos);
    }

}
}
