#include "engine/tensor_reads.hpp"

#include "engine/pages.hpp"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include <unistd.h>

namespace tessaryn::engine {

namespace {

    constexpr size_t PIECE = size_t { 4 } << 20;
    constexpr unsigned MAX_THREADS = 4;

    struct Piece {
        uint8_t* dst;
        size_t size;
        uint64_t offset;
        PendingRead const* read;
    };

    std::vector<Piece> split(std::span<PendingRead const> reads)
    {
        std::vector<Piece> pieces;
        for (auto const& read : reads)
            for (size_t at = 0; at < read.block.size(); at += PIECE)
                pieces.push_back(
                    { read.block.data() + at, std::min(PIECE, read.block.size() - at), read.offset + at, &read });
        return pieces;
    }

    // Empty when the piece was read whole.
    std::string read_piece(int fd, Piece const& piece)
    {
        pages::populate(piece.dst, piece.size);
        for (size_t done = 0; done < piece.size;) {
            ssize_t n = pread(fd, piece.dst + done, piece.size - done, static_cast<off_t>(piece.offset + done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return "cannot read the data of tensor '" + piece.read->name + "': " + std::strerror(errno);
            if (n == 0)
                return "unexpected end of file while reading the data of tensor '" + piece.read->name + "' (offset "
                    + std::to_string(piece.offset + done) + ")";
            done += static_cast<size_t>(n);
        }
        return {};
    }

}

std::optional<std::string> read_pending(int fd, std::span<PendingRead const> reads)
{
    std::vector<Piece> pieces = split(reads);
    std::atomic<size_t> next { 0 };
    std::atomic<bool> failed { false };
    std::mutex mutex;
    std::string failure;
    auto work = [&] {
        for (size_t i = next++; i < pieces.size() && !failed.load(std::memory_order_relaxed); i = next++) {
            std::string problem = read_piece(fd, pieces[i]);
            if (problem.empty())
                continue;
            std::lock_guard lock(mutex);
            if (!failed.exchange(true))
                failure = std::move(problem);
        }
    };
    unsigned threads = std::min({ MAX_THREADS, std::max(1u, std::thread::hardware_concurrency()),
        static_cast<unsigned>(std::max<size_t>(1, pieces.size())) });
    std::vector<std::thread> helpers;
    try {
        for (unsigned i = 1; i < threads; ++i)
            helpers.emplace_back(work);
    } catch (...) {
        // Fewer threads: the caller's own loop below still reads every piece.
    }
    work();
    for (auto& helper : helpers)
        helper.join();
    if (failed)
        return failure;
    return std::nullopt;
}

}
