#pragma once

#include <cstdint>
#include <span>
#include <thread>

namespace tessaryn::engine {

// Reads one byte of every page of a mapped model file, in the file's order, on a thread
// of its own while a run's threads start on the first weights. In a virtual machine the
// first use of each page of a fresh mapping costs microseconds even when the mapping was
// populated; the run's threads would otherwise wait that long on every page as they
// reach it. Only where a core is left over beside the run's threads; a warmer that is
// destroyed stops and joins its thread.
//
//     PageWarmer warmer(model.file.bytes(), options.n_threads);
class PageWarmer {
public:
    PageWarmer(std::span<uint8_t const> bytes, int run_threads);

    PageWarmer(PageWarmer const&) = delete;
    PageWarmer& operator=(PageWarmer const&) = delete;

private:
    std::jthread m_thread;
};

}
