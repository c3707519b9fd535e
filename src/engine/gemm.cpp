#include "engine/gemm.hpp"

#include "engine/buffer.hpp"
#include "engine/kernels.hpp"
#include "engine/ops.hpp"
#include "engine/thread_pool.hpp"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <vector>

namespace tessaryn::engine {

namespace {

    using kernels::GEMM_NR;

    // The block of k each tile sums before adding to the output: part of every result's
    // value (see gemm()), so it never changes with the machine.
    constexpr size_t K_BLOCK = 256;
    // A block of the output: its rows of A packed once per block of k serve every panel
    // of its columns, and its sums stay in the core's own cache until they are finished.
    constexpr size_t COLUMN_BLOCK = 512;
    constexpr size_t MIN_COLUMN_BLOCK = 64;
    constexpr size_t MAX_BLOCK_ROWS = FEW_ROWS;
    // The MLP's blocks keep their input rows, one block of k of their hidden rows and
    // their sums (about 6 KB a row for the base model) in the core's cache.
    constexpr size_t MAX_MLP_BLOCK_ROWS = 64;

    size_t ceil_div(size_t a, size_t b)
    {
        return (a + b - 1) / b;
    }

    constexpr size_t MIN_BLOCK_ROWS = 32;

    // A row block's rows of A packed once for every column block, where they are few
    // enough to stay in the core's cache between them.
    constexpr size_t MAX_SHARED_K = 512;

    struct Plan {
        std::vector<size_t> row_starts; // block i is rows [row_starts[i], row_starts[i + 1])
        size_t col_width;
        size_t col_blocks;
        bool whole_rows; // a task takes a row block over every column block

        [[nodiscard]] size_t row_blocks() const { return row_starts.size() - 1; }
        [[nodiscard]] size_t tasks() const { return row_blocks() * (whole_rows ? 1 : col_blocks); }
    };

    // Blocks of rows that shrink as the product goes on: the first ones large, so that
    // their packed rows of A serve many panels, the last ones small, so that the threads
    // run out of work within a small block of each other instead of one finishing a
    // large block alone.
    Plan plan_blocks(
        size_t m, size_t n, size_t k, size_t threads, kernels::Table const& kern, size_t max_rows = MAX_BLOCK_ROWS)
    {
        auto mr = static_cast<size_t>(kern.gemm_packed_rows);
        Plan p { { 0 }, COLUMN_BLOCK, 0, false };
        // Few rows (a prompt): narrower columns give the threads their share.
        while (p.col_width > MIN_COLUMN_BLOCK && ceil_div(m, mr) * ceil_div(n, p.col_width) < 2 * threads)
            p.col_width /= 2;
        p.col_blocks = ceil_div(n, p.col_width);
        p.whole_rows = p.col_blocks > 1 && k <= MAX_SHARED_K && m > MAX_BLOCK_ROWS * threads;
        size_t tasks_per_row_block = p.whole_rows ? 1 : p.col_blocks;
        for (size_t row = 0; row < m;) {
            // Half of the rows left, shared over the threads.
            size_t share = (m - row) * tasks_per_row_block / (2 * threads);
            size_t size = ceil_div(std::clamp(share, MIN_BLOCK_ROWS, max_rows), mr) * mr;
            row = std::min(m, row + size);
            p.row_starts.push_back(row);
        }
        return p;
    }

    // Element-wise steps, eight at a time so that the compiler's vectoriser takes them.
    constexpr size_t LANES = 8;

    void add_to(float* __restrict x, float const* __restrict y, size_t n)
    {
        size_t j = 0;
        for (; j + LANES <= n; j += LANES)
            for (size_t i = 0; i < LANES; ++i)
                x[j + i] += y[j + i];
        for (; j < n; ++j)
            x[j] += y[j];
    }

    void scale(float* __restrict x, float factor, size_t n)
    {
        size_t j = 0;
        for (; j + LANES <= n; j += LANES)
            for (size_t i = 0; i < LANES; ++i)
                x[j + i] *= factor;
        for (; j < n; ++j)
            x[j] *= factor;
    }

    void apply_arithmetic(kernels::Table const& kern, GemmOutput const& out, size_t row0, size_t rows, size_t c0,
        size_t count, float* v, size_t ld)
    {
        float const* table = out.gelu ? gelu_table().data() : nullptr;
        for (size_t r = 0; r < rows; ++r) {
            float* x = v + r * ld;
            if (out.bias)
                add_to(x, out.bias + c0, count);
            if (table)
                kern.gelu_lookup(x, count, table);
            if (out.scale != 1.0f)
                scale(x, out.scale, count);
            if (out.add)
                add_to(x, out.add + (row0 + r) * out.cols + c0, count);
        }
    }

    // The attention's keys: per head, ceil(n_rows / 16) panels of head_dim x 16 keys,
    // the keys past the last one zero.
    void store_key_panels(
        GemmOutput const& out, size_t row0, size_t rows, size_t c0, size_t count, float const* v, size_t ld)
    {
        auto* dst = static_cast<float*>(out.dst);
        size_t hd = out.head_dim;
        size_t head_stride = ceil_div(out.n_rows, GEMM_NR) * GEMM_NR * hd;
        size_t padded = row0 + rows == out.n_rows ? ceil_div(out.n_rows, GEMM_NR) * GEMM_NR - out.n_rows : 0;
        for (size_t j = 0; j < count; ++j) {
            size_t head = (c0 + j) / hd;
            size_t d = (c0 + j) % hd;
            float* column = dst + head * head_stride + d * GEMM_NR;
            for (size_t r = 0; r < rows + padded; ++r) {
                size_t key = row0 + r;
                column[key / GEMM_NR * GEMM_NR * hd + key % GEMM_NR] = r < rows ? v[r * ld + j] : 0.0f;
            }
        }
    }

    // The attention's values: per head, ceil(head_dim / 16) panels of n_rows x 16.
    void store_value_panels(
        GemmOutput const& out, size_t row0, size_t rows, size_t c0, size_t count, float const* v, size_t ld)
    {
        auto* dst = static_cast<float*>(out.dst);
        size_t hd = out.head_dim;
        size_t head_stride = ceil_div(hd, GEMM_NR) * GEMM_NR * out.n_rows;
        for (size_t j = 0; j < count;) {
            size_t head = (c0 + j) / hd;
            size_t d = (c0 + j) % hd;
            size_t run = std::min({ count - j, GEMM_NR - d % GEMM_NR, hd - d });
            float* panel = dst + head * head_stride + d / GEMM_NR * GEMM_NR * out.n_rows + d % GEMM_NR;
            // A head narrower than its panels leaves their last columns zero.
            size_t tail = d + run == hd ? (GEMM_NR - hd % GEMM_NR) % GEMM_NR : 0;
            for (size_t r = 0; r < rows; ++r) {
                float* row = panel + (row0 + r) * GEMM_NR;
                std::memcpy(row, v + r * ld + j, run * sizeof(float));
                std::fill_n(row + run, tail, 0.0f);
            }
            j += run;
        }
    }

    // f16, per head n_rows rows of head_dim: the decoder's cross-attention keys.
    void store_half_heads(kernels::Table const& kern, GemmOutput const& out, size_t row0, size_t rows, size_t c0,
        size_t count, float const* v, size_t ld)
    {
        auto* dst = static_cast<uint16_t*>(out.dst);
        size_t hd = out.head_dim;
        for (size_t r = 0; r < rows; ++r) {
            for (size_t j = 0; j < count;) {
                size_t head = (c0 + j) / hd;
                size_t d = (c0 + j) % hd;
                size_t run = std::min(count - j, hd - d);
                kern.float_to_half_row(v + r * ld + j, dst + (head * out.n_rows + row0 + r) * hd + d, run);
                j += run;
            }
        }
    }

    // f16, transposed: the decoder's cross-attention values.
    void store_half_columns(kernels::Table const& kern, GemmOutput const& out, size_t row0, size_t rows, size_t c0,
        size_t count, float const* v, size_t ld)
    {
        auto* dst = static_cast<uint16_t*>(out.dst);
        thread_local std::vector<float> column;
        column.resize(rows);
        for (size_t j = 0; j < count; ++j) {
            for (size_t r = 0; r < rows; ++r)
                column[r] = v[r * ld + j];
            kern.float_to_half_row(column.data(), dst + (c0 + j) * out.n_rows + row0, rows);
        }
    }

    void store(kernels::Table const& kern, GemmOutput const& out, size_t row0, size_t rows, size_t c0, size_t count,
        float const* v, size_t ld)
    {
        auto* dst = static_cast<float*>(out.dst);
        switch (out.store) {
        case GemmOutput::Store::Rows:
            for (size_t r = 0; r < rows; ++r)
                std::memcpy(dst + (row0 + r) * out.ld + c0, v + r * ld, count * sizeof(float));
            break;
        case GemmOutput::Store::AddToRows:
            for (size_t r = 0; r < rows; ++r)
                add_to(dst + (row0 + r) * out.ld + c0, v + r * ld, count);
            break;
        case GemmOutput::Store::KeyPanels:
            store_key_panels(out, row0, rows, c0, count, v, ld);
            break;
        case GemmOutput::Store::ValuePanels:
            store_value_panels(out, row0, rows, c0, count, v, ld);
            break;
        case GemmOutput::Store::HalfHeads:
            store_half_heads(kern, out, row0, rows, c0, count, v, ld);
            break;
        case GemmOutput::Store::HalfColumns:
            store_half_columns(kern, out, row0, rows, c0, count, v, ld);
            break;
        }
    }

    // Hands columns [col0, col0 + cols) of a finished block to the outputs that own them.
    void finish_block(kernels::Table const& kern, std::span<GemmOutput const> outputs, size_t row0, size_t rows,
        size_t col0, size_t cols, float* sums)
    {
        size_t start = 0;
        for (auto const& out : outputs) {
            size_t begin = std::max(col0, start);
            size_t end = std::min(col0 + cols, start + out.cols);
            if (begin < end) {
                float* v = sums + (begin - col0);
                apply_arithmetic(kern, out, row0, rows, begin - start, end - begin, v, cols);
                store(kern, out, row0, rows, begin - start, end - begin, v, cols);
            }
            start += out.cols;
        }
    }

    // The output a block of plain rows can be summed in where it lies, or null.
    GemmOutput const* rows_output(std::span<GemmOutput const> outputs, size_t col0, size_t col1, size_t& first_col)
    {
        size_t start = 0;
        for (auto const& out : outputs) {
            if (col0 >= start && col1 <= start + out.cols && out.store == GemmOutput::Store::Rows) {
                first_col = col0 - start;
                return &out;
            }
            start += out.cols;
        }
        return nullptr;
    }

    struct Job {
        kernels::Table const& kern;
        float const* a;
        size_t lda;
        size_t m;
        Panels w;
        std::span<GemmOutput const> outputs;
    };

    // Rows of A packed for the tiles: block b of k at data + b * block_stride, its groups
    // of rows k-major (see Table::pack_a). Null: multiply_block packs each block itself.
    struct PackedA {
        float const* data = nullptr;
        size_t block_stride = 0;
    };

    void pack_a_block(Job const& job, size_t row0, size_t rows, size_t k0, size_t kc, float* dst)
    {
        auto mr = static_cast<size_t>(job.kern.gemm_packed_rows);
        for (size_t r = 0; r < rows; r += mr)
            job.kern.pack_a(
                job.a + (row0 + r) * job.lda + k0, job.lda, static_cast<int>(std::min(mr, rows - r)), kc, dst + r * kc);
    }

    // Floats that one block of k of `rows` packed rows takes: PackedA's block_stride.
    size_t packed_block_size(kernels::Table const& kern, size_t rows)
    {
        auto mr = static_cast<size_t>(kern.gemm_packed_rows);
        return ceil_div(rows, mr) * mr * K_BLOCK;
    }

    // Block b of k of rows [row0, row0 + rows), packed to its place in the blocks at dst.
    void pack_k_block(Job const& job, size_t row0, size_t rows, size_t b, float* dst, size_t block_stride)
    {
        size_t k0 = b * K_BLOCK;
        pack_a_block(job, row0, rows, k0, std::min(K_BLOCK, job.w.k - k0), dst + b * block_stride);
    }

    // C[rows x (col1 - col0)] (row stride ldc) (+)= A's rows times the panels' columns over
    // the block of k from k0 (packed rows of A at a_block): every panel (or pair of
    // panels) against every group of rows. The first block of k stores, the later ones add.
    void multiply_k_block(
        Job const& job, size_t rows, size_t col0, size_t col1, float* c, size_t ldc, size_t k0, float const* a_block)
    {
        auto const& kern = job.kern;
        auto mr = static_cast<size_t>(kern.gemm_packed_rows);
        size_t kc = std::min(K_BLOCK, job.w.k - k0);
        for (size_t p = col0 / GEMM_NR; p * GEMM_NR < col1;) {
            size_t width = kern.gemm_micro_packed_pair && (p + 1) * GEMM_NR < col1 ? 2 : 1;
            float const* panel = job.w.data + (p - job.w.first_col / GEMM_NR) * GEMM_NR * job.w.k + k0 * GEMM_NR;
            int n_cols = static_cast<int>(std::min(width * GEMM_NR, col1 - p * GEMM_NR));
            for (size_t r = 0; r < rows; r += mr) {
                int n_rows = static_cast<int>(std::min(mr, rows - r));
                float const* a = a_block + r * kc;
                float* out = c + r * ldc + (p * GEMM_NR - col0);
                if (width == 2)
                    kern.gemm_micro_packed_pair(a, panel, GEMM_NR * job.w.k, kc, out, ldc, n_rows, n_cols, k0 > 0);
                else
                    kern.gemm_micro_packed(a, panel, kc, out, ldc, n_rows, n_cols, k0 > 0);
            }
            p += width;
        }
    }

    // The same over every block of k, the rows of A packed for each (or taken packed).
    void multiply_block(Job const& job, size_t row0, size_t rows, size_t col0, size_t col1, float* c, size_t ldc,
        PackedA const& packed = {})
    {
        thread_local LargeVector<float> own;
        for (size_t k0 = 0; k0 < job.w.k; k0 += K_BLOCK) {
            float const* a_block = packed.data + k0 / K_BLOCK * packed.block_stride;
            if (!packed.data) {
                own.resize(packed_block_size(job.kern, rows));
                pack_a_block(job, row0, rows, k0, std::min(K_BLOCK, job.w.k - k0), own.data());
                a_block = own.data();
            }
            multiply_k_block(job, rows, col0, col1, c, ldc, k0, a_block);
        }
    }

    // One block of the output, summed where it lies when it is plain rows, else in this
    // thread's buffer until it is handed to its outputs.
    void run_block(Job const& job, size_t row0, size_t row1, size_t col0, size_t col1, PackedA const& packed = {})
    {
        size_t rows = row1 - row0;
        size_t first_col = 0;
        if (GemmOutput const* out = rows_output(job.outputs, col0, col1, first_col)) {
            float* c = static_cast<float*>(out->dst) + row0 * out->ld + first_col;
            multiply_block(job, row0, rows, col0, col1, c, out->ld, packed);
            apply_arithmetic(job.kern, *out, row0, rows, first_col, col1 - col0, c, out->ld);
            return;
        }
        thread_local LargeVector<float> sums;
        sums.resize(rows * (col1 - col0));
        multiply_block(job, row0, rows, col0, col1, sums.data(), col1 - col0, packed);
        finish_block(job.kern, job.outputs, row0, rows, col0, col1 - col0, sums.data());
    }

    // A row block over every column block, its rows of A packed once for all of them.
    void run_whole_rows(Job const& job, size_t row0, size_t row1, size_t col_width)
    {
        size_t rows = row1 - row0;
        size_t stride = packed_block_size(job.kern, rows);
        size_t k_blocks = ceil_div(job.w.k, K_BLOCK);
        thread_local LargeVector<float> shared;
        shared.resize(stride * k_blocks);
        for (size_t b = 0; b < k_blocks; ++b)
            pack_k_block(job, row0, rows, b, shared.data(), stride);
        for (size_t col0 = 0; col0 < job.w.n; col0 += col_width)
            run_block(job, row0, row1, col0, std::min(job.w.n, col0 + col_width), { shared.data(), stride });
    }

    // Panel `panel` of the weights' rows, one after another, into out (k x GEMM_NR).
    void pack_one_panel(std::span<MatrixView const> weights, size_t panel, float* out, kernels::Table const& kern)
    {
        size_t k = weights[0].cols;
        size_t row = panel * GEMM_NR;
        auto w = weights.begin();
        for (; row >= w->rows; ++w)
            row -= w->rows;
        size_t count = std::min<size_t>(GEMM_NR, w->rows - row);
        if (w->type == TensorType::F16)
            kern.pack_panel_f16(static_cast<uint16_t const*>(w->data) + row * k, k, count, k, out);
        else
            kern.pack_panel_f32(static_cast<float const*>(w->data) + row * k, k, count, k, out);
    }

    // The product's columns: the weights' rows together, all but the last weight a whole
    // number of panels.
    size_t total_rows(std::span<MatrixView const> weights)
    {
        size_t n = 0;
        for (auto const& w : weights) {
            assert(w.cols == weights[0].cols && n % GEMM_NR == 0);
            n += w.rows;
        }
        return n;
    }

}

size_t packed_size(std::span<MatrixView const> weights)
{
    size_t n = 0;
    for (auto const& w : weights)
        n += w.rows;
    return ceil_div(n, GEMM_NR) * GEMM_NR * (weights.empty() ? 0 : weights[0].cols);
}

Panels pack_weights(ThreadPool& pool, std::span<MatrixView const> weights, float* dst, kernels::Table const& kern)
{
    size_t k = weights[0].cols;
    size_t n = total_rows(weights);
    pool.run(
        ceil_div(n, GEMM_NR), [&](size_t panel) { pack_one_panel(weights, panel, dst + panel * GEMM_NR * k, kern); });
    return { dst, n, k };
}

void gemm(ThreadPool& pool, float const* a, size_t lda, size_t m, Panels const& w, std::span<GemmOutput const> outputs,
    kernels::Table const& kern)
{
    if (m == 0)
        return;
    Plan plan = plan_blocks(m, w.n, w.k, static_cast<size_t>(pool.size()), kern);
    Job job { kern, a, lda, m, w, outputs };
    // The largest blocks first; the threads that start together share their rows of A.
    pool.run(plan.tasks(), [&](size_t task) {
        if (plan.whole_rows) {
            run_whole_rows(job, plan.row_starts[task], plan.row_starts[task + 1], plan.col_width);
            return;
        }
        size_t row_block = task / plan.col_blocks;
        size_t col0 = task % plan.col_blocks * plan.col_width;
        run_block(job, plan.row_starts[row_block], plan.row_starts[row_block + 1], col0,
            std::min(w.n, col0 + plan.col_width));
    });
}

void gemm_unpacked(ThreadPool& pool, float const* a, size_t lda, size_t m, std::span<MatrixView const> weights,
    std::span<GemmOutput const> outputs, kernels::Table const& kern)
{
    if (m == 0)
        return;
    size_t k = weights[0].cols;
    size_t n = total_rows(weights);
    // The rows of A packed once for every task, a block of k at a time: a task packing
    // them itself spent about as long on that as on its products.
    size_t stride = packed_block_size(kern, m);
    size_t k_blocks = ceil_div(k, K_BLOCK);
    thread_local LargeVector<float> shared;
    shared.resize(stride * k_blocks);
    // Taken here: inside a task, `shared` would name the worker's own.
    float* rows = shared.data();
    Job const rows_of_a { kern, a, lda, m, { nullptr, n, k }, {} };
    pool.run(k_blocks, [&](size_t b) { pack_k_block(rows_of_a, 0, m, b, rows, stride); });
    PackedA const packed { rows, stride };
    // A pair of panels a task, the widest tile.
    constexpr size_t PANELS_PER_TASK = 2;
    size_t panels = ceil_div(n, GEMM_NR);
    pool.run(ceil_div(panels, PANELS_PER_TASK), [&](size_t task) {
        size_t first = task * PANELS_PER_TASK;
        size_t count = std::min(PANELS_PER_TASK, panels - first);
        thread_local LargeVector<float> local;
        local.resize(count * GEMM_NR * k);
        for (size_t p = 0; p < count; ++p)
            pack_one_panel(weights, first + p, local.data() + p * GEMM_NR * k, kern);
        Job job { kern, a, lda, m, { local.data(), n, k, first * GEMM_NR }, outputs };
        run_block(job, 0, m, first * GEMM_NR, std::min(n, (first + count) * GEMM_NR), packed);
    });
}

void mlp(ThreadPool& pool, float const* in, size_t m, Panels const& up, float const* up_bias, Panels const& down,
    float const* down_bias, float* x, kernels::Table const& kern)
{
    if (m == 0)
        return;
    assert(down.k == up.n);
    Plan plan = plan_blocks(m, 1, up.k, static_cast<size_t>(pool.size()), kern, MAX_MLP_BLOCK_ROWS);
    GemmOutput const hidden_out { .cols = up.n, .bias = up_bias, .gelu = true };
    GemmOutput const residual {
        .cols = down.n, .store = GemmOutput::Store::AddToRows, .dst = x, .ld = down.n, .bias = down_bias
    };
    pool.run(plan.row_blocks(), [&](size_t block) {
        size_t row0 = plan.row_starts[block];
        size_t rows = plan.row_starts[block + 1] - row0;
        Job const up_job { kern, in, up.k, m, up, {} };
        // The block's input rows, packed once for every block of hidden columns.
        size_t in_stride = packed_block_size(kern, rows);
        size_t in_blocks = ceil_div(up.k, K_BLOCK);
        thread_local LargeVector<float> packed_in;
        packed_in.resize(in_stride * in_blocks);
        for (size_t b = 0; b < in_blocks; ++b)
            pack_k_block(up_job, row0, rows, b, packed_in.data(), in_stride);
        // One block of k of the down projection at a time: its hidden columns, then their
        // share of the down projection's sums. Only that block's hidden rows exist at once,
        // so they stay in the core's cache with the sums.
        thread_local LargeVector<float> hidden;
        thread_local LargeVector<float> packed_hidden;
        thread_local LargeVector<float> sums;
        hidden.resize(rows * K_BLOCK);
        packed_hidden.resize(packed_block_size(kern, rows));
        sums.resize(rows * down.n);
        for (size_t h0 = 0; h0 < up.n; h0 += K_BLOCK) {
            size_t width = std::min(K_BLOCK, up.n - h0);
            multiply_block(up_job, row0, rows, h0, h0 + width, hidden.data(), width, { packed_in.data(), in_stride });
            apply_arithmetic(kern, hidden_out, 0, rows, h0, width, hidden.data(), width);
            Job const down_job { kern, hidden.data(), width, rows, down, {} };
            pack_a_block(down_job, 0, rows, 0, width, packed_hidden.data());
            multiply_k_block(down_job, rows, 0, down.n, sums.data(), down.n, h0, packed_hidden.data());
        }
        finish_block(kern, std::span(&residual, 1), row0, rows, 0, down.n, sums.data());
    });
}

}
