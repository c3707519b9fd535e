#include "synth_model/synth_model.hpp"

#include "engine/half.hpp"

#include <array>
#include <cmath>
#include <cstdio>
#include <memory>

namespace tessaryn::synth {

namespace {

    constexpr int32_t EOT = 50256;
    constexpr int32_t SOT = 50257;
    constexpr int RESUMING_PART_WORDS = 4;
    constexpr int32_t TIMESTAMP_BEGIN = 50363;
    constexpr int32_t FIRST_WORD = 256;

    constexpr std::array<char const*, 48> WORDS { " alpha", " bravo", " charlie", " delta", " echo", " foxtrot",
        " golf", " hotel", " india", " juliett", " kilo", " lima", " mike", " november", " oscar", " papa", " quebec",
        " romeo", " sierra", " tango", " uniform", " victor", " whiskey", " xray", " yankee", " zulu", " zero", " one",
        " two", " three", " four", " five", " six", " seven", " eight", " nine", " red", " orange", " yellow", " green",
        " blue", " indigo", " violet", " north", " south", " east", " west", " done" };

    // xorshift64*: fast, seedable, good enough for weights.
    class Random {
    public:
        explicit Random(uint64_t seed)
            : m_state(seed * 0x9E3779B97F4A7C15ull + 1)
        {
        }

        double uniform() // [-1, 1)
        {
            m_state ^= m_state >> 12;
            m_state ^= m_state << 25;
            m_state ^= m_state >> 27;
            return static_cast<double>((m_state * 0x2545F4914F6CDD1Dull) >> 11) / 4503599627370496.0 - 1.0;
        }

    private:
        uint64_t m_state;
    };

    class Writer {
    public:
        Writer(Options const& options, Sink const& sink)
            : m_options(options)
            , m_sink(sink)
        {
        }

        void i32(int32_t value) { m_sink(&value, sizeof value); }

        // ne innermost first; `values` in C order. Matrices go out as f16 in an f16 file.
        void tensor(
            std::string const& name, std::vector<int32_t> const& ne, std::vector<float> const& values, bool matrix)
        {
            bool half = m_options.f16 && matrix;
            i32(static_cast<int32_t>(ne.size()));
            i32(static_cast<int32_t>(name.size()));
            i32(half ? 1 : 0);
            for (int32_t dim : ne)
                i32(dim);
            m_sink(name.data(), name.size());
            if (!half) {
                m_sink(values.data(), values.size() * sizeof(float));
                return;
            }
            std::vector<uint16_t> halves(values.size());
            for (size_t i = 0; i < values.size(); ++i)
                halves[i] = engine::float_to_half(values[i]);
            m_sink(halves.data(), halves.size() * sizeof(uint16_t));
        }

    private:
        Options const& m_options;
        Sink const& m_sink;
    };

    std::vector<int> gpt2_byte_order()
    {
        std::vector<int> order;
        auto printable
            = [](int b) { return (b >= 33 && b <= 126) || (b >= 161 && b <= 172) || (b >= 174 && b <= 255); };
        for (int b = 0; b < 256; ++b)
            if (printable(b))
                order.push_back(b);
        for (int b = 0; b < 256; ++b)
            if (!printable(b))
                order.push_back(b);
        return order;
    }

    double hz_to_mel(double f)
    {
        return f < 1000.0 ? 3.0 * f / 200.0 : 15.0 + std::log(f / 1000.0) / (std::log(6.4) / 27.0);
    }
    double mel_to_hz(double m)
    {
        return m < 15.0 ? 200.0 * m / 3.0 : 1000.0 * std::exp((m - 15.0) * std::log(6.4) / 27.0);
    }

    // Slaney-normalised triangular filters over the 201 bins of a 400-point FFT at 16 kHz.
    std::vector<float> mel_filters(int n_mels)
    {
        std::vector<double> points(static_cast<size_t>(n_mels) + 2);
        for (size_t i = 0; i < points.size(); ++i)
            points[i] = mel_to_hz(hz_to_mel(8000.0) * static_cast<double>(i) / static_cast<double>(n_mels + 1));
        std::vector<float> filters(static_cast<size_t>(n_mels) * 201);
        for (int m = 0; m < n_mels; ++m) {
            double low = points[m], centre = points[m + 1], high = points[m + 2];
            for (int k = 0; k < 201; ++k) {
                double f = k * 16000.0 / 400.0;
                double w = std::max(0.0, std::min((f - low) / (centre - low), (high - f) / (high - centre)));
                filters[static_cast<size_t>(m) * 201 + k] = static_cast<float>(w * 2.0 / (high - low));
            }
        }
        return filters;
    }

    std::vector<float> random_values(Random& rng, size_t count, double scale, double offset = 0.0)
    {
        std::vector<float> values(count);
        for (auto& v : values)
            v = static_cast<float>(offset + scale * rng.uniform());
        return values;
    }

    struct Dims {
        int32_t s;
        int32_t s4;
    };

    class Builder {
    public:
        Builder(Options const& o, Writer& w)
            : m_o(o)
            , m_w(w)
            , m_rng(o.seed)
            , m_d { o.n_state, 4 * o.n_state }
        {
        }

        void matrix(std::string const& name, int32_t in, int32_t out, bool zero = false)
        {
            auto values = zero ? std::vector<float>(static_cast<size_t>(in) * out)
                               : random_values(m_rng, static_cast<size_t>(in) * out, 1.0 / std::sqrt(in));
            m_w.tensor(name, { in, out }, values, true);
        }

        void vector(std::string const& name, int32_t n, double scale, double offset = 0.0)
        {
            m_w.tensor(name, { n }, random_values(m_rng, static_cast<size_t>(n), scale, offset), false);
        }

        void norm(std::string const& prefix, bool exact)
        {
            vector(prefix + ".weight", m_d.s, exact ? 0.0 : 0.1, 1.0);
            vector(prefix + ".bias", m_d.s, exact ? 0.0 : 0.1);
        }

        void attention(std::string const& prefix, bool silent)
        {
            matrix(prefix + ".query.weight", m_d.s, m_d.s);
            vector(prefix + ".query.bias", m_d.s, 0.1);
            matrix(prefix + ".key.weight", m_d.s, m_d.s);
            matrix(prefix + ".value.weight", m_d.s, m_d.s);
            vector(prefix + ".value.bias", m_d.s, 0.1);
            matrix(prefix + ".out.weight", m_d.s, m_d.s, silent);
            vector(prefix + ".out.bias", m_d.s, silent ? 0.0 : 0.1);
        }

        void mlp(std::string const& prefix, bool silent)
        {
            matrix(prefix + ".mlp.0.weight", m_d.s, m_d.s4);
            vector(prefix + ".mlp.0.bias", m_d.s4, 0.1);
            matrix(prefix + ".mlp.2.weight", m_d.s4, m_d.s, silent);
            vector(prefix + ".mlp.2.bias", m_d.s, silent ? 0.0 : 0.1);
        }

        void encoder()
        {
            m_w.tensor(
                "encoder.positional_embedding", { m_d.s, 1500 }, random_values(m_rng, 1500u * m_d.s, 0.2), false);
            m_w.tensor("encoder.conv1.weight", { 3, m_o.n_mels, m_d.s },
                random_values(m_rng, 3u * m_o.n_mels * m_d.s, 1.0 / std::sqrt(3.0 * m_o.n_mels)), true);
            m_w.tensor("encoder.conv1.bias", { 1, m_d.s }, random_values(m_rng, m_d.s, 0.1), false);
            m_w.tensor("encoder.conv2.weight", { 3, m_d.s, m_d.s },
                random_values(m_rng, 3u * m_d.s * m_d.s, 1.0 / std::sqrt(3.0 * m_d.s)), true);
            m_w.tensor("encoder.conv2.bias", { 1, m_d.s }, random_values(m_rng, m_d.s, 0.1), false);
            for (int i = 0; i < m_o.n_audio_layer; ++i) {
                std::string p = "encoder.blocks." + std::to_string(i);
                attention(p + ".attn", false);
                norm(p + ".attn_ln", false);
                mlp(p, false);
                norm(p + ".mlp_ln", false);
            }
            norm("encoder.ln_post", false);
        }

        void random_decoder()
        {
            m_w.tensor("decoder.positional_embedding", { m_d.s, m_o.n_text_ctx },
                random_values(m_rng, static_cast<size_t>(m_o.n_text_ctx) * m_d.s, 0.2), false);
            m_w.tensor("decoder.token_embedding.weight", { m_d.s, m_o.n_vocab },
                random_values(m_rng, static_cast<size_t>(m_o.n_vocab) * m_d.s, 0.5), true);
            for (int i = 0; i < m_o.n_text_layer; ++i) {
                std::string p = "decoder.blocks." + std::to_string(i);
                attention(p + ".attn", false);
                norm(p + ".attn_ln", false);
                attention(p + ".cross_attn", false);
                norm(p + ".cross_attn_ln", false);
                mlp(p, false);
                norm(p + ".mlp_ln", false);
            }
            norm("decoder.ln", false);
        }

        void scripted_decoder();
        void resuming_decoder();

    private:
        // One hidden unit of block 0's MLP: fires on `token` while exactly the markers in
        // `seen` (bit i: markers[i]) are in the sequence, and steers to `next`.
        struct Step {
            int32_t token;
            unsigned seen;
            int32_t next;
        };
        struct Steering {
            std::vector<int32_t> markers; // at most n_head - 1
            std::vector<Step> steps;
            double threshold;
            double sharpness;
        };

        std::vector<float> scripted_embeddings(std::vector<int32_t> const& special);
        std::vector<std::vector<double>> marker_directions(size_t count);
        void steered_decoder(std::vector<int32_t> const& chosen, Steering const& steering);
        void marker_attention(std::string const& prefix, std::vector<float> const& e, Steering const& steering,
            std::vector<std::vector<double>> const& directions);

        Options const& m_o;
        Writer& m_w;
        Random m_rng;
        Dims m_d;
        std::vector<std::vector<double>> m_basis; // unit rows of the chosen tokens
    };

    // `v` with its mean taken out, then its part along each unit vector of `basis`, scaled to
    // unit length.
    void make_unit_direction(std::vector<double>& v, std::vector<std::vector<double>> const* basis)
    {
        size_t s = v.size();
        double mean = 0;
        for (double x : v)
            mean += x / static_cast<double>(s);
        for (double& x : v)
            x -= mean;
        if (basis)
            for (auto const& b : *basis) {
                double dot = 0;
                for (size_t i = 0; i < s; ++i)
                    dot += v[i] * b[i];
                for (size_t i = 0; i < s; ++i)
                    v[i] -= dot * b[i];
            }
        double norm = 0;
        for (double x : v)
            norm += x * x;
        norm = std::sqrt(norm);
        for (double& x : v)
            x /= norm;
    }

    // Zero-mean rows of norm 4; the scripted tokens' rows are made orthogonal to each other.
    std::vector<float> Builder::scripted_embeddings(std::vector<int32_t> const& chosen)
    {
        size_t s = static_cast<size_t>(m_d.s);
        std::vector<float> e = random_values(m_rng, static_cast<size_t>(m_o.n_vocab) * s, 1.0);
        std::vector<std::vector<double>> basis;
        auto normalise = [&](size_t row, bool orthogonal) {
            std::vector<double> v(e.begin() + static_cast<long>(row * s), e.begin() + static_cast<long>((row + 1) * s));
            make_unit_direction(v, orthogonal ? &basis : nullptr);
            if (orthogonal)
                basis.push_back(v);
            for (size_t i = 0; i < s; ++i)
                e[row * s + i] = static_cast<float>(4.0 * v[i]);
        };
        for (int32_t row = 0; row < m_o.n_vocab; ++row)
            normalise(static_cast<size_t>(row), false);
        for (int32_t token : chosen)
            normalise(static_cast<size_t>(token), true);
        m_basis = std::move(basis);
        return e;
    }

    // Zero-mean unit directions orthogonal to every chosen token and to each other.
    std::vector<std::vector<double>> Builder::marker_directions(size_t count)
    {
        size_t s = static_cast<size_t>(m_d.s);
        std::vector<std::vector<double>> basis = m_basis, out;
        for (size_t n = 0; n < count; ++n) {
            std::vector<double> v(s);
            for (double& x : v)
                x = m_rng.uniform();
            make_unit_direction(v, &basis);
            basis.push_back(v);
            out.push_back(v);
        }
        return out;
    }

    // Head i of block 0's self-attention looks for markers[i]: its constant query meets a key
    // only on that token's row, so when the token is anywhere in the sequence the head reads
    // its value alone and writes marker direction i (norm 4, like an embedding) into the
    // residual; when it is absent every value is zero. The last head stays silent.
    void Builder::marker_attention(std::string const& prefix, std::vector<float> const& e, Steering const& steering,
        std::vector<std::vector<double>> const& directions)
    {
        size_t s = static_cast<size_t>(m_d.s), head_dim = s / static_cast<size_t>(m_o.n_head);
        constexpr double QUERY = 10.0, KEY = 12.0; // score QUERY * KEY / sqrt(head_dim) on the marker
        std::vector<float> query_w(s * s), query_b(s), key_w(s * s), value_w(s * s), out_w(s * s);
        for (size_t m = 0; m < steering.markers.size(); ++m) {
            size_t row = m * head_dim; // first dimension of head m
            float const* marker = e.data() + static_cast<size_t>(steering.markers[m]) * s;
            query_b[row] = static_cast<float>(QUERY);
            // Normalised, the marker's row is sqrt(s) times its unit vector (norm 4 before).
            for (size_t i = 0; i < s; ++i) {
                double unit = marker[i] / 4.0;
                key_w[row * s + i] = static_cast<float>(KEY * unit / std::sqrt(static_cast<double>(s)));
                value_w[row * s + i] = static_cast<float>(unit / std::sqrt(static_cast<double>(s)));
            }
            for (size_t o = 0; o < s; ++o)
                out_w[o * s + row] = static_cast<float>(4.0 * directions[m][o]);
        }
        auto zeros = std::vector<float>(s);
        m_w.tensor(prefix + ".query.weight", { m_d.s, m_d.s }, query_w, true);
        m_w.tensor(prefix + ".query.bias", { m_d.s }, query_b, false);
        m_w.tensor(prefix + ".key.weight", { m_d.s, m_d.s }, key_w, true);
        m_w.tensor(prefix + ".value.weight", { m_d.s, m_d.s }, value_w, true);
        m_w.tensor(prefix + ".value.bias", { m_d.s }, zeros, false);
        m_w.tensor(prefix + ".out.weight", { m_d.s, m_d.s }, out_w, true);
        m_w.tensor(prefix + ".out.bias", { m_d.s }, zeros, false);
    }

    // Block 0's MLP holds one hidden unit per step: it fires only on the current token's
    // embedding plus the directions of the markers seen, and writes the next token's
    // direction into the residual. Every other attention output and MLP is zero, so audio
    // cannot matter, and the prompt matters only through the markers.
    void Builder::steered_decoder(std::vector<int32_t> const& chosen, Steering const& steering)
    {
        std::vector<float> e = scripted_embeddings(chosen);
        auto directions = marker_directions(steering.markers.size());
        size_t s = static_cast<size_t>(m_d.s), s4 = static_cast<size_t>(m_d.s4);
        m_w.tensor("decoder.positional_embedding", { m_d.s, m_o.n_text_ctx },
            std::vector<float>(static_cast<size_t>(m_o.n_text_ctx) * s), false);
        m_w.tensor("decoder.token_embedding.weight", { m_d.s, m_o.n_vocab }, e, true);
        constexpr double GAIN = 3.0;
        std::vector<float> up(s4 * s), up_bias(s4, -20.0f), down(s * s4);
        for (size_t h = 0; h < steering.steps.size(); ++h) {
            Step const& step = steering.steps[h];
            // The unit vector of the residual the step sees: its token and the markers seen.
            std::vector<double> key(s);
            double norm = 1.0;
            for (size_t i = 0; i < s; ++i)
                key[i] = e[static_cast<size_t>(step.token) * s + i] / 4.0;
            for (size_t m = 0; m < directions.size(); ++m)
                if (step.seen & (1u << m)) {
                    for (size_t i = 0; i < s; ++i)
                        key[i] += directions[m][i];
                    norm += 1.0;
                }
            float const* next = e.data() + static_cast<size_t>(step.next) * s;
            // LN turns that residual into sqrt(s) times its unit vector.
            for (size_t i = 0; i < s; ++i)
                up[h * s + i] = static_cast<float>(
                    steering.sharpness * key[i] / std::sqrt(norm) / std::sqrt(static_cast<double>(s)));
            up_bias[h] = static_cast<float>(-steering.sharpness * steering.threshold);
            for (size_t o = 0; o < s; ++o)
                down[o * s4 + h] = static_cast<float>(GAIN * next[o] / 4.0);
        }
        for (int i = 0; i < m_o.n_text_layer; ++i) {
            std::string p = "decoder.blocks." + std::to_string(i);
            bool steering_block = i == 0;
            if (steering_block && !steering.markers.empty())
                marker_attention(p + ".attn", e, steering, directions);
            else
                attention(p + ".attn", true);
            norm(p + ".attn_ln", true);
            attention(p + ".cross_attn", true);
            norm(p + ".cross_attn_ln", true);
            norm(p + ".mlp_ln", true);
            m_w.tensor(p + ".mlp.0.weight", { m_d.s, m_d.s4 }, steering_block ? up : std::vector<float>(s4 * s), true);
            m_w.tensor(p + ".mlp.0.bias", { m_d.s4 }, steering_block ? up_bias : std::vector<float>(s4), false);
            m_w.tensor(
                p + ".mlp.2.weight", { m_d.s4, m_d.s }, steering_block ? down : std::vector<float>(s * s4), true);
            m_w.tensor(p + ".mlp.2.bias", { m_d.s }, std::vector<float>(s), false);
        }
        norm("decoder.ln", true);
    }

    void Builder::scripted_decoder()
    {
        std::vector<int32_t> chain { SOT };
        for (int32_t t : scripted_tokens(m_o))
            chain.push_back(t);
        chain.push_back(EOT);
        Steering steering { {}, {}, 0.75, 40.0 };
        for (size_t h = 0; h + 1 < chain.size(); ++h)
            steering.steps.push_back({ chain[h], 0, chain[h + 1] });
        steered_decoder(chain, steering);
    }

    // Markers: prev (a prompt with earlier windows' tokens), the first word of part 1, the
    // first word of part 2. Three markers leave neighbouring states at a cosine of at most
    // 3/sqrt(12) = 0.87, so a unit fires only above 0.93.
    void Builder::resuming_decoder()
    {
        constexpr int32_t PREV = 50360;
        constexpr unsigned P = 1, A = 2, B = 4;
        auto ts = [](int32_t centiseconds) { return TIMESTAMP_BEGIN + centiseconds / 2; };
        auto part = [](int n) {
            std::vector<int32_t> words;
            for (int i = 0; i < RESUMING_PART_WORDS; ++i)
                words.push_back(FIRST_WORD + n * RESUMING_PART_WORDS + i);
            return words;
        };
        auto a = part(0), b = part(1), c = part(2);
        Steering steering { { PREV, a[0], b[0] }, {}, 0.93, 10.0 / (1.0 - 0.93) };
        // Each path is followed while its markers stay the same; the first word of a part
        // adds its marker for the words after it.
        auto path = [&](std::vector<int32_t> const& tokens, unsigned seen) {
            for (size_t i = 0; i + 1 < tokens.size(); ++i) {
                if (tokens[i] == a[0])
                    seen |= A;
                if (tokens[i] == b[0])
                    seen |= B;
                steering.steps.push_back({ tokens[i], seen, tokens[i + 1] });
            }
        };
        auto join = [](std::initializer_list<std::vector<int32_t>> pieces) {
            std::vector<int32_t> out;
            for (auto const& piece : pieces)
                out.insert(out.end(), piece.begin(), piece.end());
            return out;
        };
        path(join({ { SOT, ts(0) }, a, { ts(980), ts(1000) }, b, { EOT } }), 0);
        path(join({ { SOT, ts(0) }, b, { ts(3000), EOT } }), P | A);
        path(join({ { SOT, ts(0) }, c, { ts(2000), EOT } }), P | A | B);
        std::vector<int32_t> chosen
            = join({ { SOT, PREV, EOT, ts(0), ts(980), ts(1000), ts(2000), ts(3000) }, a, b, c });
        steered_decoder(chosen, steering);
    }
}

Options tiny(Kind kind)
{
    Options o;
    o.kind = kind;
    return o;
}

Options base(Kind kind)
{
    Options o;
    o.kind = kind;
    o.n_state = 512;
    o.n_head = 8;
    o.n_audio_layer = 6;
    o.n_text_layer = 6;
    return o;
}

std::string token_bytes(int32_t id, int32_t stored_vocab)
{
    static std::vector<int> const order = gpt2_byte_order();
    if (id < 256)
        return std::string(1, static_cast<char>(order[static_cast<size_t>(id)]));
    if (id >= FIRST_WORD && id < FIRST_WORD + static_cast<int32_t>(WORDS.size()))
        return WORDS[static_cast<size_t>(id - FIRST_WORD)];
    if (id == EOT && stored_vocab > EOT)
        return "<|endoftext|>";
    // Made-up pieces: "q" and base-26 letters of the id, so none repeats a word above.
    std::string text = (id % 2) ? " q" : "q";
    for (int32_t n = id; n > 0; n /= 26)
        text += static_cast<char>('a' + n % 26);
    return text;
}

std::vector<int32_t> scripted_tokens(Options const&)
{
    std::vector<int32_t> tokens { TIMESTAMP_BEGIN };
    for (size_t i = 0; i < WORDS.size(); ++i)
        tokens.push_back(FIRST_WORD + static_cast<int32_t>(i));
    tokens.push_back(TIMESTAMP_BEGIN + 1500);
    return tokens;
}

std::array<std::string, 3> resuming_parts()
{
    std::array<std::string, 3> parts;
    for (size_t i = 0; i < 3 * RESUMING_PART_WORDS; ++i)
        parts[i / RESUMING_PART_WORDS] += WORDS[i];
    return parts;
}

std::string scripted_text()
{
    std::string text;
    for (char const* word : WORDS)
        text += word;
    return text;
}

void write_model(Options const& o, Sink const& sink)
{
    Writer w(o, sink);
    w.i32(0x67676d6c);
    for (int32_t v : { o.n_vocab, 1500, o.n_state, o.n_head, o.n_audio_layer, o.n_text_ctx, o.n_state, o.n_head,
             o.n_text_layer, o.n_mels, o.f16 ? 1 : 0 })
        w.i32(v);
    w.i32(o.n_mels);
    w.i32(201);
    auto filters = mel_filters(o.n_mels);
    sink(filters.data(), filters.size() * sizeof(float));
    w.i32(o.stored_vocab);
    for (int32_t id = 0; id < o.stored_vocab; ++id) {
        std::string bytes = token_bytes(id, o.stored_vocab);
        w.i32(static_cast<int32_t>(bytes.size()));
        sink(bytes.data(), bytes.size());
    }
    Builder builder(o, w);
    builder.encoder();
    if (o.kind == Kind::Scripted)
        builder.scripted_decoder();
    else if (o.kind == Kind::Resuming)
        builder.resuming_decoder();
    else
        builder.random_decoder();
}

std::vector<uint8_t> model_bytes(Options const& options)
{
    std::vector<uint8_t> bytes;
    write_model(options, [&](void const* data, size_t size) {
        auto const* p = static_cast<uint8_t const*>(data);
        bytes.insert(bytes.end(), p, p + size);
    });
    return bytes;
}

bool write_model_file(Options const& options, std::string const& path)
{
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"), std::fclose);
    if (!file)
        return false;
    bool ok = true;
    write_model(
        options, [&](void const* data, size_t size) { ok = ok && std::fwrite(data, 1, size, file.get()) == size; });
    return ok && std::fflush(file.get()) == 0;
}

}
