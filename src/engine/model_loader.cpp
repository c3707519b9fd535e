#include "engine/model_loader.hpp"

#include "engine/buffer.hpp"
#include "engine/half.hpp"
#include "engine/mapped_file.hpp"
#include "engine/tensor_reads.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <utility>

namespace tessaryn::engine {

namespace {

    constexpr uint32_t GGML_MAGIC = 0x67676d6c;
    constexpr int32_t MAX_NAME_LENGTH = 256;
    constexpr uint32_t MAX_TOKEN_LENGTH = 4096;
    constexpr size_t READ_CHUNK = size_t { 16 } << 20;

    using Shape = std::array<int64_t, 3>;

    template<typename T> using Expected = std::expected<T, std::string>;

    std::unexpected<std::string> error(std::string message)
    {
        return std::unexpected(std::move(message));
    }

    std::string shape_text(Shape const& ne)
    {
        char text[80];
        std::snprintf(text, sizeof text, "[%lld, %lld, %lld]", static_cast<long long>(ne[0]),
            static_cast<long long>(ne[1]), static_cast<long long>(ne[2]));
        return text;
    }

    std::string printable(std::string text)
    {
        for (char& c : text)
            if (c < 0x20 || c > 0x7e)
                c = '?';
        return text;
    }

    // Data of a mapped file that goes into the arena: copied, or widened from f16 to f32.
    struct PendingCopy {
        std::span<uint8_t> block;
        std::span<uint8_t const> stored;
        bool widen = false;
    };

    // Tensor data the loader skips while it checks the headers, to read it in parallel after.
    struct Deferral {
        std::function<bool(size_t)> skip; // moves the reader forward; false on failure
        std::vector<PendingRead> reads;
        std::vector<PendingCopy> copies;
    };

    class Stream {
    public:
        Stream(ModelReader const& reader, std::optional<uint64_t> size, Deferral* deferral,
            std::span<uint8_t const> mapped = {})
            : m_reader(reader)
            , m_size(size)
            , m_deferral(deferral)
            , m_mapped(mapped)
        {
        }

        [[nodiscard]] bool mapped() const { return !m_mapped.empty(); }

        // Copies out of the mapped file wait until every block they fill is faulted in at once.
        void defer_copy(PendingCopy copy) { m_deferral->copies.push_back(copy); }

        // The next `size` bytes where they lie in the mapped file, moving past them;
        // nothing when the file does not hold them.
        std::optional<std::span<uint8_t const>> view(size_t size)
        {
            if (!mapped() || !backed(size))
                return std::nullopt;
            auto bytes = m_mapped.subspan(m_offset, size);
            if (!skip(size))
                return std::nullopt;
            return bytes;
        }

        // Reads exactly `size` bytes; false when the file ends first.
        bool read_exact(void* dst, size_t size)
        {
            auto* out = static_cast<uint8_t*>(dst);
            while (size > 0) {
                size_t n = m_reader(out, size);
                if (n == 0)
                    return false;
                out += n;
                size -= n;
                m_offset += n;
            }
            return true;
        }

        template<typename T> Expected<T> read(char const* what)
        {
            T value {};
            if (!read_exact(&value, sizeof value))
                return error(fmt_end(what));
            return value;
        }

        // Grows `data` chunk by chunk, so a size the file cannot back is never allocated.
        bool read_into(LargeVector<uint8_t>& data, size_t size)
        {
            data.clear();
            if (m_size) {
                if (!backed(size))
                    return false;
                data.resize(size);
                return read_exact(data.data(), size);
            }
            while (data.size() < size) {
                size_t chunk = std::min(READ_CHUNK, size - data.size());
                size_t at = data.size();
                data.resize(at + chunk);
                if (!read_exact(data.data() + at, chunk))
                    return false;
            }
            return true;
        }

        // Reads `size` bytes into a block of the arena, with the same guarantee: a block
        // larger than one read chunk of a file of unknown size is gathered first. With a
        // deferral the block is only reserved, and its data skipped for a later read.
        std::optional<std::span<uint8_t>> read_into(Arena& arena, size_t size, std::string const& name)
        {
            if (m_size && !backed(size))
                return std::nullopt;
            if (m_size && m_deferral) {
                auto block = arena.allocate(size, Arena::Fault::ByCaller);
                m_deferral->reads.push_back({ block, m_offset, name });
                if (!m_deferral->skip(size))
                    return std::nullopt;
                m_offset += size;
                return block;
            }
            if (!m_size && size > READ_CHUNK) {
                LargeVector<uint8_t> staged;
                if (!read_into(staged, size))
                    return std::nullopt;
                auto block = arena.allocate(size);
                std::memcpy(block.data(), staged.data(), size);
                return block;
            }
            auto block = arena.allocate(size);
            if (!read_exact(block.data(), size))
                return std::nullopt;
            return block;
        }

        // Moves past `size` bytes without reading them; false when the file does not hold
        // them. Needs a known size and a deferral's skip.
        bool skip(size_t size)
        {
            if (!m_deferral || !backed(size) || !m_deferral->skip(size))
                return false;
            m_offset += size;
            return true;
        }

        // True when no byte is left; reads one byte ahead to tell.
        Expected<bool> at_end_or_read(int32_t& first)
        {
            auto* out = reinterpret_cast<uint8_t*>(&first);
            size_t n = m_reader(out, 1);
            if (n == 0)
                return true;
            ++m_offset;
            if (!read_exact(out + 1, sizeof first - 1))
                return error(fmt_end("a tensor header"));
            return false;
        }

        std::string fmt_end(char const* what) const
        {
            return std::string("unexpected end of file while reading ") + what + " (offset " + std::to_string(m_offset)
                + ")";
        }

    private:
        [[nodiscard]] bool backed(size_t size) const
        {
            return m_size && size <= *m_size - std::min<uint64_t>(*m_size, m_offset);
        }

        ModelReader const& m_reader;
        std::optional<uint64_t> m_size;
        Deferral* m_deferral;
        std::span<uint8_t const> m_mapped;
        size_t m_offset = 0;
    };

    Expected<Hparams> read_hparams(Stream& stream)
    {
        int32_t values[11];
        if (!stream.read_exact(values, sizeof values))
            return error(stream.fmt_end("the hyper-parameters"));
        Hparams hp { values[0], values[1], values[2], values[3], values[4], values[5], values[6], values[7], values[8],
            values[9], values[10] };
        struct Check {
            char const* name;
            int32_t value;
            int32_t low;
            int32_t high;
        };
        for (auto const& check :
            { Check { "n_vocab", hp.n_vocab, 51864, 1 << 17 }, Check { "n_audio_ctx", hp.n_audio_ctx, 1500, 1500 },
                Check { "n_audio_state", hp.n_audio_state, 1, 4096 }, Check { "n_audio_head", hp.n_audio_head, 1, 64 },
                Check { "n_audio_layer", hp.n_audio_layer, 1, 64 }, Check { "n_text_ctx", hp.n_text_ctx, 4, 4096 },
                Check { "n_text_state", hp.n_text_state, 1, 4096 }, Check { "n_text_head", hp.n_text_head, 1, 64 },
                Check { "n_text_layer", hp.n_text_layer, 1, 64 }, Check { "n_mels", hp.n_mels, 1, 256 },
                Check { "ftype", hp.ftype, 0, 1 << 20 } }) {
            if (check.value < check.low || check.value > check.high)
                return error(
                    "invalid hyper-parameter " + std::string(check.name) + " = " + std::to_string(check.value));
        }
        if (hp.n_text_state != hp.n_audio_state)
            return error("n_text_state (" + std::to_string(hp.n_text_state) + ") differs from n_audio_state ("
                + std::to_string(hp.n_audio_state) + ")");
        if (hp.n_audio_state % hp.n_audio_head != 0 || hp.n_text_state % hp.n_text_head != 0)
            return error("the state size is not a multiple of the head count");
        if (hp.n_audio_state / hp.n_audio_head > 256 || hp.n_text_state / hp.n_text_head > 256)
            return error("heads wider than 256 values are not supported");
        int file_type = hp.ftype % 1000;
        if (file_type != 0 && file_type != 1)
            return error(
                "unsupported file type " + std::to_string(file_type) + " (only f32 and f16 models are supported)");
        return hp;
    }

    Expected<std::vector<float>> read_mel_filters(Stream& stream, Hparams const& hp, int& n_fft)
    {
        auto n_mel = stream.read<int32_t>("the mel filter size");
        if (!n_mel)
            return std::unexpected(n_mel.error());
        auto fft = stream.read<int32_t>("the mel filter size");
        if (!fft)
            return std::unexpected(fft.error());
        if (*n_mel != hp.n_mels || *fft != 201)
            return error("mel filters are " + std::to_string(*n_mel) + " x " + std::to_string(*fft) + ", expected "
                + std::to_string(hp.n_mels) + " x 201");
        n_fft = *fft;
        std::vector<float> filters(static_cast<size_t>(*n_mel) * static_cast<size_t>(*fft));
        if (!stream.read_exact(filters.data(), filters.size() * sizeof(float)))
            return error(stream.fmt_end("the mel filters"));
        return filters;
    }

    Expected<Vocab> read_vocab(Stream& stream, Hparams const& hp)
    {
        auto count = stream.read<int32_t>("the vocabulary size");
        if (!count)
            return std::unexpected(count.error());
        if (*count < 0 || *count > hp.n_vocab)
            return error("vocabulary size " + std::to_string(*count) + " is outside 0.." + std::to_string(hp.n_vocab));
        std::vector<std::string> tokens(static_cast<size_t>(*count));
        for (auto& token : tokens) {
            auto length = stream.read<uint32_t>("a vocabulary entry");
            if (!length)
                return std::unexpected(length.error());
            if (*length > MAX_TOKEN_LENGTH)
                return error("vocabulary entry " + std::to_string(&token - tokens.data()) + " has length "
                    + std::to_string(*length));
            token.resize(*length);
            if (!stream.read_exact(token.data(), *length))
                return error(stream.fmt_end("a vocabulary entry"));
        }
        return Vocab(std::move(tokens), hp.n_vocab);
    }

    void add_attention(std::map<std::string, Shape>& out, std::string const& prefix, int64_t s)
    {
        for (char const* part : { "query", "key", "value", "out" })
            out[prefix + "." + part + ".weight"] = { s, s, 1 };
        for (char const* part : { "query", "value", "out" })
            out[prefix + "." + part + ".bias"] = { s, 1, 1 };
    }

    void add_block(std::map<std::string, Shape>& out, std::string const& prefix, int64_t s, bool decoder)
    {
        add_attention(out, prefix + ".attn", s);
        std::vector<std::string> norms { "attn_ln", "mlp_ln" };
        if (decoder) {
            add_attention(out, prefix + ".cross_attn", s);
            norms.emplace_back("cross_attn_ln");
        }
        for (auto const& norm : norms) {
            out[prefix + "." + norm + ".weight"] = { s, 1, 1 };
            out[prefix + "." + norm + ".bias"] = { s, 1, 1 };
        }
        out[prefix + ".mlp.0.weight"] = { s, 4 * s, 1 };
        out[prefix + ".mlp.0.bias"] = { 4 * s, 1, 1 };
        out[prefix + ".mlp.2.weight"] = { 4 * s, s, 1 };
        out[prefix + ".mlp.2.bias"] = { s, 1, 1 };
    }

    std::map<std::string, Shape> expected_tensors(Hparams const& hp)
    {
        int64_t s = hp.n_audio_state;
        std::map<std::string, Shape> out;
        out["encoder.positional_embedding"] = { s, hp.n_audio_ctx, 1 };
        out["encoder.conv1.weight"] = { 3, hp.n_mels, s };
        out["encoder.conv1.bias"] = { 1, s, 1 };
        out["encoder.conv2.weight"] = { 3, s, s };
        out["encoder.conv2.bias"] = { 1, s, 1 };
        out["encoder.ln_post.weight"] = { s, 1, 1 };
        out["encoder.ln_post.bias"] = { s, 1, 1 };
        for (int i = 0; i < hp.n_audio_layer; ++i)
            add_block(out, "encoder.blocks." + std::to_string(i), s, false);
        out["decoder.positional_embedding"] = { s, hp.n_text_ctx, 1 };
        out["decoder.token_embedding.weight"] = { s, hp.n_vocab, 1 };
        out["decoder.ln.weight"] = { s, 1, 1 };
        out["decoder.ln.bias"] = { s, 1, 1 };
        for (int i = 0; i < hp.n_text_layer; ++i)
            add_block(out, "decoder.blocks." + std::to_string(i), s, true);
        return out;
    }

    // Tensors the engine reads element by element rather than as matrix rows.
    bool kept_as_f32(std::string const& name, Shape const& ne)
    {
        return ne[1] == 1 || name.ends_with(".bias") || name.ends_with("positional_embedding");
    }

    void widen(std::span<uint8_t const> halves, std::span<uint8_t> floats)
    {
        auto const* in = reinterpret_cast<uint16_t const*>(halves.data());
        auto* out = reinterpret_cast<float*>(floats.data());
        for (size_t i = 0; i < halves.size() / sizeof(uint16_t); ++i)
            out[i] = half_to_float(load_half(in + i));
    }

    // An f16 tensor the engine wants in f32: converted from a staging copy into the arena.
    bool read_as_f32(Stream& stream, Tensor& tensor, Arena& arena)
    {
        LargeVector<uint8_t> staged;
        if (!stream.read_into(staged, static_cast<size_t>(tensor.count()) * sizeof(uint16_t)))
            return false;
        auto block = arena.allocate(staged.size() * 2);
        widen(staged, block);
        tensor.data = block;
        tensor.type = TensorType::F32;
        return true;
    }

    // From a mapped file: f16 matrices stay where they lie (the kernels read f16 at any
    // address); f32 data too when it is aligned for floats, else it is copied.
    bool take_mapped(Stream& stream, std::string const& name, Tensor& tensor, Arena& arena)
    {
        auto stored = stream.view(static_cast<size_t>(tensor.count()) * element_size(tensor.type));
        if (!stored)
            return false;
        bool widened = tensor.type == TensorType::F16 && kept_as_f32(name, tensor.ne);
        if (!widened
            && (tensor.type == TensorType::F16 || reinterpret_cast<uintptr_t>(stored->data()) % alignof(float) == 0)) {
            tensor.data = *stored;
            return true;
        }
        auto block = arena.allocate(stored->size() * (widened ? 2 : 1));
        stream.defer_copy({ block, *stored, widened });
        tensor.data = block;
        if (widened)
            tensor.type = TensorType::F32;
        return true;
    }

    // A tensor record's header: checked against the expected tensors, its data not yet read.
    Expected<std::pair<std::string, Tensor>> read_tensor_header(
        Stream& stream, int32_t n_dims, std::map<std::string, Shape> const& expected)
    {
        auto name_length = stream.read<int32_t>("a tensor header");
        auto type = name_length ? stream.read<int32_t>("a tensor header") : name_length;
        if (!type)
            return std::unexpected(type.error());
        if (n_dims < 1 || n_dims > 3)
            return error("tensor with " + std::to_string(n_dims) + " dimensions (1 to 3 allowed)");
        if (*name_length < 1 || *name_length > MAX_NAME_LENGTH)
            return error("tensor name length " + std::to_string(*name_length) + " is out of range");
        Tensor tensor;
        for (int i = 0; i < n_dims; ++i) {
            auto dim = stream.read<int32_t>("tensor dimensions");
            if (!dim)
                return std::unexpected(dim.error());
            if (*dim < 1)
                return error("tensor dimension " + std::to_string(*dim) + " is out of range");
            tensor.ne[static_cast<size_t>(i)] = *dim;
        }
        std::string name(static_cast<size_t>(*name_length), '\0');
        if (!stream.read_exact(name.data(), name.size()))
            return error(stream.fmt_end("a tensor name"));
        auto known = expected.find(name);
        if (known == expected.end())
            return error("unknown tensor '" + printable(name) + "'");
        if (*type != 0 && *type != 1)
            return error("tensor '" + name + "' has unsupported type " + std::to_string(*type));
        if (tensor.ne != known->second)
            return error(
                "tensor '" + name + "' has shape " + shape_text(tensor.ne) + ", expected " + shape_text(known->second));
        tensor.type = static_cast<TensorType>(*type);
        return std::pair { std::move(name), tensor };
    }

    bool read_tensor_data(Stream& stream, std::string const& name, Tensor& tensor, Arena& arena)
    {
        if (stream.mapped())
            return take_mapped(stream, name, tensor, arena);
        bool ok = false;
        if (tensor.type == TensorType::F16 && kept_as_f32(name, tensor.ne)) {
            ok = read_as_f32(stream, tensor, arena);
        } else {
            auto data = stream.read_into(arena, static_cast<size_t>(tensor.count()) * element_size(tensor.type), name);
            if (data)
                tensor.data = *data;
            ok = data.has_value();
        }
        return ok;
    }

    // Reads tensor records to the end of the file; `take_data` reads or skips each one's data.
    Expected<std::map<std::string, Tensor>> read_tensors(
        Stream& stream, Hparams const& hp, std::function<bool(std::string const&, Tensor&)> const& take_data)
    {
        auto expected = expected_tensors(hp);
        std::map<std::string, Tensor> tensors;
        for (;;) {
            int32_t n_dims = 0;
            auto at_end = stream.at_end_or_read(n_dims);
            if (!at_end)
                return std::unexpected(at_end.error());
            if (*at_end)
                break;
            auto tensor = read_tensor_header(stream, n_dims, expected);
            if (!tensor)
                return std::unexpected(tensor.error());
            if (!take_data(tensor->first, tensor->second))
                return error(stream.fmt_end(("the data of tensor '" + tensor->first + "'").c_str()));
            if (tensors.contains(tensor->first))
                return error("tensor '" + tensor->first + "' appears twice");
            tensors.insert(std::move(*tensor));
        }
        for (auto const& [name, shape] : expected)
            if (!tensors.contains(name))
                return error("missing tensor '" + name + "' (" + std::to_string(expected.size() - tensors.size())
                    + " of " + std::to_string(expected.size()) + " missing)");
        return tensors;
    }

    AttentionWeights attention(Model const& model, std::string const& prefix)
    {
        auto const& t = model.tensors;
        return { &t.at(prefix + ".query.weight"), &t.at(prefix + ".query.bias"), &t.at(prefix + ".key.weight"),
            &t.at(prefix + ".value.weight"), &t.at(prefix + ".value.bias"), &t.at(prefix + ".out.weight"),
            &t.at(prefix + ".out.bias") };
    }

    LayerNormWeights norm(Model const& model, std::string const& prefix)
    {
        return { &model.tensors.at(prefix + ".weight"), &model.tensors.at(prefix + ".bias") };
    }

    MlpWeights mlp(Model const& model, std::string const& prefix)
    {
        auto const& t = model.tensors;
        return { &t.at(prefix + ".mlp.0.weight"), &t.at(prefix + ".mlp.0.bias"), &t.at(prefix + ".mlp.2.weight"),
            &t.at(prefix + ".mlp.2.bias") };
    }

    void wire(Model& model)
    {
        auto const& t = model.tensors;
        model.conv1_w = &t.at("encoder.conv1.weight");
        model.conv1_b = &t.at("encoder.conv1.bias");
        model.conv2_w = &t.at("encoder.conv2.weight");
        model.conv2_b = &t.at("encoder.conv2.bias");
        model.encoder_pos = &t.at("encoder.positional_embedding");
        model.encoder_ln_post = norm(model, "encoder.ln_post");
        for (int i = 0; i < model.hparams.n_audio_layer; ++i) {
            std::string p = "encoder.blocks." + std::to_string(i);
            model.encoder_layers.push_back({ norm(model, p + ".attn_ln"), attention(model, p + ".attn"),
                norm(model, p + ".mlp_ln"), mlp(model, p) });
        }
        model.decoder_pos = &t.at("decoder.positional_embedding");
        model.token_embedding = &t.at("decoder.token_embedding.weight");
        model.decoder_ln = norm(model, "decoder.ln");
        for (int i = 0; i < model.hparams.n_text_layer; ++i) {
            std::string p = "decoder.blocks." + std::to_string(i);
            model.decoder_layers.push_back(
                { norm(model, p + ".attn_ln"), attention(model, p + ".attn"), norm(model, p + ".cross_attn_ln"),
                    attention(model, p + ".cross_attn"), norm(model, p + ".mlp_ln"), mlp(model, p) });
        }
    }

}

namespace {

    // Everything before the tensor records: magic, hyper-parameters, mel filters, vocabulary.
    std::expected<void, std::string> read_preamble(Stream& stream, Model& model)
    {
        auto magic = stream.read<uint32_t>("the magic number");
        if (!magic)
            return std::unexpected(magic.error());
        if (*magic != GGML_MAGIC) {
            char text[16];
            std::snprintf(text, sizeof text, "0x%08x", *magic);
            return error(std::string("bad magic ") + text + " (not a ggml model file)");
        }
        auto hp = read_hparams(stream);
        if (!hp)
            return std::unexpected(hp.error());
        model.hparams = *hp;
        auto filters = read_mel_filters(stream, model.hparams, model.n_fft);
        if (!filters)
            return std::unexpected(filters.error());
        model.mel_filters = std::move(*filters);
        auto vocab = read_vocab(stream, model.hparams);
        if (!vocab)
            return std::unexpected(vocab.error());
        model.vocab = std::move(*vocab);
        return {};
    }

    std::expected<Model, std::string> load(
        ModelReader const& reader, std::optional<uint64_t> size, Deferral* deferral, MappedFile file = {})
    {
        Stream stream(reader, size, deferral, file.bytes());
        Model model;
        model.file = std::move(file);
        if (stream.mapped())
            model.arena.defer_faults();
        if (auto preamble = read_preamble(stream, model); !preamble)
            return std::unexpected(preamble.error());
        auto tensors = read_tensors(stream, model.hparams, [&](std::string const& name, Tensor& tensor) {
            return read_tensor_data(stream, name, tensor, model.arena);
        });
        if (!tensors)
            return std::unexpected(tensors.error());
        model.tensors = std::move(*tensors);
        model.arena.trim();
        wire(model);
        return model;
    }

}

std::expected<Model, std::string> load_model(ModelReader const& reader, std::optional<uint64_t> size)
{
    return load(reader, size, nullptr);
}

namespace {

    using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

    std::optional<uint64_t> size_of(std::FILE* file)
    {
        std::optional<uint64_t> size;
        if (std::fseek(file, 0, SEEK_END) == 0) {
            long end = std::ftell(file);
            if (end >= 0)
                size = static_cast<uint64_t>(end);
            std::rewind(file);
        }
        return size;
    }

    Deferral skipping_deferral(std::FILE* file)
    {
        return { [file](size_t n) {
                    return n <= static_cast<size_t>(std::numeric_limits<long>::max())
                        && std::fseek(file, static_cast<long>(n), SEEK_CUR) == 0;
                },
            {} };
    }

}

namespace {

    // The headers are read from the mapping as from a stream; the tensor data is only
    // looked at, and every page mapped in once the headers are known to be sound.
    std::expected<Model, std::string> load_mapped(MappedFile mapped)
    {
        std::span<uint8_t const> bytes = mapped.bytes();
        size_t at = 0;
        ModelReader reader = [&](void* dst, size_t n) {
            n = std::min(n, bytes.size() - at);
            std::memcpy(dst, bytes.data() + at, n);
            at += n;
            return n;
        };
        Deferral deferral { [&](size_t n) {
                               if (n > bytes.size() - at)
                                   return false;
                               at += n;
                               return true;
                           },
            {} };
        auto model = load(reader, bytes.size(), &deferral, std::move(mapped));
        if (!model)
            return model;
        if (!model->file.populate())
            return error("cannot read the tensor data of the model file (did it shrink while it was read?)");
        model->arena.fault_in();
        for (auto const& copy : deferral.copies) {
            if (copy.widen)
                widen(copy.stored, copy.block);
            else
                std::memcpy(copy.block.data(), copy.stored.data(), copy.stored.size());
        }
        return model;
    }

}

std::expected<void, std::string> check_model_file(char const* path)
{
    File file(std::fopen(path, "rb"), std::fclose);
    if (!file)
        return error(std::string("cannot open '") + path + "': " + std::strerror(errno));
    auto size = size_of(file.get());
    if (!size)
        return error(std::string("cannot tell the size of '") + path + "'");
    ModelReader reader = [&](void* dst, size_t n) { return std::fread(dst, 1, n, file.get()); };
    auto deferral = skipping_deferral(file.get());
    Stream stream(reader, size, &deferral);
    Model model;
    if (auto preamble = read_preamble(stream, model); !preamble)
        return preamble;
    auto tensors = read_tensors(stream, model.hparams, [&](std::string const&, Tensor& tensor) {
        return stream.skip(static_cast<size_t>(tensor.count()) * element_size(tensor.type));
    });
    if (!tensors)
        return std::unexpected(tensors.error());
    return {};
}

std::expected<Model, std::string> load_model_file(char const* path)
{
    File file(std::fopen(path, "rb"), std::fclose);
    if (!file)
        return error(std::string("cannot open '") + path + "': " + std::strerror(errno));
    MappedFile mapped(fileno(file.get()));
    if (!mapped.bytes().empty())
        return load_mapped(std::move(mapped));
    auto size = size_of(file.get());
    ModelReader reader = [&](void* dst, size_t n) { return std::fread(dst, 1, n, file.get()); };
    if (!size)
        return load(reader, size, nullptr);
    // The headers first, skipping the tensor data; then all of it at once.
    auto deferral = skipping_deferral(file.get());
    auto model = load(reader, size, &deferral);
    if (!model)
        return model;
    if (auto problem = read_pending(fileno(file.get()), deferral.reads))
        return error(*problem);
    return model;
}

}
