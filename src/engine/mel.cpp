#include "engine/mel.hpp"

#include "engine/thread_pool.hpp"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace tessaryn::engine {

namespace {

    using Complex = std::complex<double>;
    constexpr int N_BINS = N_FFT / 2 + 1;
    constexpr int FRAMES_PER_TASK = 32;

    // sum + a * b in the textbook form, which is what operator* gives for finite values:
    // the operator also tests every product for NaN on the way, which took a third of
    // the transform's time, and a frame of samples is always finite.
    inline Complex add_product(Complex sum, Complex a, Complex b)
    {
        return { sum.real() + (a.real() * b.real() - a.imag() * b.imag()),
            sum.imag() + (a.real() * b.imag() + a.imag() * b.real()) };
    }

    // Mixed-radix decimation in time: 400 = 2^4 * 5^2, so each level costs N * radix.
    void fft(Complex const* in, size_t stride, size_t n, Complex* out, std::vector<Complex> const& twiddle)
    {
        if (n == 1) {
            out[0] = in[0];
            return;
        }
        size_t radix = n % 2 == 0 ? 2 : n % 5 == 0 ? 5 : n;
        size_t m = n / radix;
        if (radix == n) { // plain DFT of a prime length
            for (size_t k = 0; k < n; ++k) {
                Complex sum = 0;
                for (size_t j = 0; j < n; ++j)
                    sum = add_product(sum, in[j * stride], twiddle[(j * k % n) * (N_FFT / n)]);
                out[k] = sum;
            }
            return;
        }
        for (size_t r = 0; r < radix; ++r)
            fft(in + r * stride, stride * radix, m, out + r * m, twiddle);
        Complex scratch[5];
        for (size_t k = 0; k < m; ++k) {
            for (size_t r = 0; r < radix; ++r)
                scratch[r] = out[r * m + k];
            for (size_t q = 0; q < radix; ++q) {
                Complex sum = 0;
                size_t index = k + q * m;
                for (size_t r = 0; r < radix; ++r)
                    sum = add_product(sum, scratch[r], twiddle[(r * index % n) * (N_FFT / n)]);
                out[index] = sum;
            }
        }
    }

    struct Tables {
        std::vector<double> window;
        std::vector<Complex> twiddle;
    };

    Tables const& tables()
    {
        static Tables const t = [] {
            Tables built;
            for (int i = 0; i < N_FFT; ++i) {
                double angle = 2.0 * std::numbers::pi * i / N_FFT;
                built.window.push_back(0.5 * (1.0 - std::cos(angle)));
                built.twiddle.emplace_back(std::cos(angle), -std::sin(angle));
            }
            return built;
        }();
        return t;
    }

    // The bins [first, end) where a band's filter is not zero: outside them each product
    // adds an exact zero to a sum of non-negative terms, which leaves it as it is.
    struct BandRange {
        int first = 0;
        int end = 0;
    };

    std::vector<BandRange> band_ranges(std::span<float const> filters, int n_mel)
    {
        std::vector<BandRange> ranges(static_cast<size_t>(n_mel));
        for (int m = 0; m < n_mel; ++m) {
            float const* row = filters.data() + static_cast<size_t>(m) * N_BINS;
            BandRange& range = ranges[static_cast<size_t>(m)];
            for (int k = 0; k < N_BINS; ++k) {
                if (row[k] != 0.0f) {
                    range.first = range.end == 0 ? k : range.first;
                    range.end = k + 1;
                }
            }
        }
        return ranges;
    }

    // log10 of the mel energies of one frame of N_FFT samples, a value per band.
    void compute_frame(
        double const* padded, std::span<float const> filters, std::span<BandRange const> bands, double* out)
    {
        Tables const& t = tables();
        Complex windowed[N_FFT];
        Complex spectrum[N_FFT];
        for (int i = 0; i < N_FFT; ++i)
            windowed[i] = padded[i] * t.window[i];
        fft(windowed, 1, N_FFT, spectrum, t.twiddle);
        double power[N_BINS];
        for (int k = 0; k < N_BINS; ++k)
            power[k] = std::norm(spectrum[k]);
        for (size_t m = 0; m < bands.size(); ++m) {
            double sum = 0.0;
            float const* row = filters.data() + m * N_BINS;
            for (int k = bands[m].first; k < bands[m].end; ++k)
                sum += static_cast<double>(row[k]) * power[k];
            out[m] = std::log10(std::max(sum, 1e-10));
        }
    }

    // Samples [start, start + N_FFT) of the padded signal: 200 samples of reflection
    // (samples 200 down to 1), the clip, then zeros.
    void padded_frame(std::span<float const> samples, size_t start, double* out)
    {
        size_t n = samples.size();
        if (start >= 200 && start - 200 + N_FFT <= n) {
            std::copy_n(samples.begin() + static_cast<long>(start - 200), N_FFT, out);
            return;
        }
        for (size_t i = 0; i < static_cast<size_t>(N_FFT); ++i) {
            size_t at = start + i;
            if (at < 200)
                out[i] = 200 - at < n ? samples[200 - at] : 0.0;
            else
                out[i] = at - 200 < n ? samples[at - 200] : 0.0;
        }
    }

}

MelSpectrogram compute_log_mel(
    std::span<float const> samples, std::span<float const> filters, int n_mel, ThreadPool& pool)
{
    MelSpectrogram mel;
    mel.n_mel = n_mel;
    mel.n_frames = static_cast<int>((samples.size() + CHUNK_SAMPLES) / HOP_LENGTH);
    auto frames = static_cast<size_t>(mel.n_frames);
    // Frames that start past the real samples see only zeros: their log is -10, and only
    // the live frames are worked out.
    size_t live = std::min(frames, (200 + samples.size() + HOP_LENGTH - 1) / HOP_LENGTH);
    auto bands = static_cast<size_t>(n_mel);
    LargeVector<double> logs(live * bands);
    size_t tasks = (live + FRAMES_PER_TASK - 1) / FRAMES_PER_TASK;
    std::vector<BandRange> const ranges = band_ranges(filters, n_mel);
    pool.run(tasks, [&](size_t task) {
        size_t end = std::min(live, (task + 1) * FRAMES_PER_TASK);
        double frame[N_FFT];
        for (size_t f = task * FRAMES_PER_TASK; f < end; ++f) {
            padded_frame(samples, f * HOP_LENGTH, frame);
            compute_frame(frame, filters, ranges, logs.data() + f * bands);
        }
    });
    double max = logs.empty() ? -10.0 : *std::max_element(logs.begin(), logs.end());
    if (live < frames)
        max = std::max(max, -10.0);
    double floor = max - 8.0;
    auto normalised = [floor](double log) { return static_cast<float>((std::max(log, floor) + 4.0) / 4.0); };
    mel.data.resize(frames * bands);
    // Band by band, so that each band's row is written in order.
    pool.run_ranges(bands, [&](size_t first, size_t end) {
        for (size_t m = first; m < end; ++m) {
            float* row = mel.data.data() + m * frames;
            for (size_t f = 0; f < live; ++f)
                row[f] = normalised(logs[f * bands + m]);
            std::fill(row + live, row + frames, normalised(-10.0));
        }
    });
    mel.padding_value = normalised(-10.0);
    return mel;
}

}
