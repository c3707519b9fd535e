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
