#include "engine/mapped_file.hpp"

#include "engine/pages.hpp"

#include <utility>

#if defined(__linux__)
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tessaryn::engine {

#if defined(__linux__)

namespace {

    // The file at an address on a 2 MiB boundary (where a huge page can map it), or null.
    void* map_aligned(int fd, size_t size)
    {
        size_t slack = pages::HUGE_PAGE;
        void* reserved = mmap(nullptr, size + slack, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (reserved == MAP_FAILED)
            return nullptr;
        auto start = reinterpret_cast<uintptr_t>(reserved);
        auto aligned = (start + slack - 1) / slack * slack;
        void* p = mmap(reinterpret_cast<void*>(aligned), size, PROT_READ, MAP_PRIVATE | MAP_FIXED, fd, 0);
        if (p == MAP_FAILED) {
            munmap(reserved, size + slack);
            return nullptr;
        }
        // The reservation's ends that the file does not cover go back.
        if (aligned > start)
            munmap(reserved, aligned - start);
        uintptr_t file_end = aligned + (size + pages::SMALL_PAGE - 1) / pages::SMALL_PAGE * pages::SMALL_PAGE;
        if (start + size + slack > file_end)
            munmap(reinterpret_cast<void*>(file_end), start + size + slack - file_end);
        return p;
    }

}

MappedFile::MappedFile(int fd)
{
    struct stat info { };
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0)
        return;
    auto size = static_cast<size_t>(info.st_size);
    void* p = map_aligned(fd, size);
    if (!p)
        return;
    // Where the page cache holds the file in 2 MiB folios (as it reads it for a mapping
    // that asks for huge pages), each is mapped whole: a load and the first pass over
    // the weights then cost a few milliseconds instead of tens, and the decoder's steps
    // miss the TLB far less. Kernels that cannot map a file so ignore the advice.
    madvise(p, size, MADV_HUGEPAGE);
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

#else

MappedFile::MappedFile(int) { }

void MappedFile::release() noexcept { }

#endif

bool MappedFile::populate() const noexcept
{
    return pages::populate(m_data, m_size, pages::Access::read);
}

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
