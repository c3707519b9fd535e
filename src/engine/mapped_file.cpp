#include "engine/mapped_file.hpp"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <thread>
#include <utility>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tessaryn::engine {

namespace {

    constexpr size_t POPULATE_PART = size_t { 16 } << 20;
    constexpr size_t MAX_POPULATE_THREADS = 4;

}

#if defined(__linux__)

MappedFile::MappedFile(int fd)
{
    struct stat info { };
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0)
        return;
    auto size = static_cast<size_t>(info.st_size);
    void* p = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (p == MAP_FAILED)
        return;
    m_data = static_cast<uint8_t const*>(p);
    m_size = size;
}

void MappedFile::release() noexcept
{
    if (m_data)
        munmap(const_cast<uint8_t*>(m_data), m_size);
    m_data = nullptr;
    m_size = 0;
}

bool MappedFile::populate() const noexcept
{
#if defined(MADV_POPULATE_READ)
    if (!m_data)
        return true;
    long page = sysconf(_SC_PAGESIZE);
    auto step = static_cast<size_t>(page > 0 ? page : 4096);
    auto first = reinterpret_cast<uintptr_t>(m_data) / step * step;
    auto end = reinterpret_cast<uintptr_t>(m_data) + m_size;
    size_t parts = std::clamp<size_t>((end - first) / POPULATE_PART, 1,
        std::min<size_t>(MAX_POPULATE_THREADS, std::max(1u, std::thread::hardware_concurrency())));
    size_t part = ((end - first) / parts + step - 1) / step * step;
    std::atomic<bool> ok { true };
    auto populate_part = [&](size_t i) {
        uintptr_t from = first + i * part;
        uintptr_t to = i + 1 == parts ? end : std::min<uintptr_t>(end, from + part);
        if (to > from && madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_READ) != 0 && errno != EINVAL)
            ok = false;
    };
    std::vector<std::thread> helpers;
    try {
        for (size_t i = 1; i < parts; ++i)
            helpers.emplace_back(populate_part, i);
    } catch (...) {
        for (size_t i = helpers.size() + 1; i < parts; ++i)
            populate_part(i);
    }
    populate_part(0);
    for (auto& helper : helpers)
        helper.join();
    return ok;
#else
    return true;
#endif
}

#else

MappedFile::MappedFile(int) { }

void MappedFile::release() noexcept { }

bool MappedFile::populate() const noexcept
{
    return true;
}

#endif

MappedFile::~MappedFile()
{
    release();
}

MappedFile::MappedFile(MappedFile&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr))
    , m_size(std::exchange(other.m_size, 0))
{
}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept
{
    if (this != &other) {
        release();
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
    }
    return *this;
}

}
