/*
 * Creates and owns a mapped memory file. `create` rounds the size up to whole pages, makes a
 * close-on-exec memfd, sizes it with ftruncate and maps it shared, closing the descriptor if any
 * step fails. A move hands over the descriptor, mapping and size and leaves the source empty, and
 * `reset`, run by the destructor and by move assignment, unmaps and closes whatever is still held.
 */
#include "platform/shared_memory.h"

#include <cerrno>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>
#include <utility>

namespace tarvelo {

ErrorOr<SharedMemory> SharedMemory::create(std::string const& name, std::size_t size)
{
    auto const page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    // Rounds up to whole pages, and zero becomes one page: with 4096-byte pages, 5000 becomes 8192
    // and 4096 stays 4096.
    size = size == 0 ? page : (size + page - 1) / page * page;
    int const fd = memfd_create(name.c_str(), MFD_CLOEXEC);
    if (fd < 0)
        return std::unexpected("Shared memory not created: " + std::string(std::strerror(errno)));
    if (ftruncate(fd, static_cast<off_t>(size)) != 0) {
        std::string const reason = std::strerror(errno);
        close(fd);
        return std::unexpected("Shared memory not sized: " + reason);
    }
    void* data = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (data == MAP_FAILED) {
        std::string const reason = std::strerror(errno);
        close(fd);
        return std::unexpected("Shared memory not mapped: " + reason);
    }
    return SharedMemory(fd, static_cast<std::byte*>(data), size);
}

SharedMemory::SharedMemory(SharedMemory&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1))
    , m_data(std::exchange(other.m_data, nullptr))
    , m_size(std::exchange(other.m_size, 0))
{
}

SharedMemory& SharedMemory::operator=(SharedMemory&& other) noexcept
{
    if (this != &other) {
        reset();
        m_fd = std::exchange(other.m_fd, -1);
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
    }
    return *this;
}

SharedMemory::~SharedMemory() { reset(); }

void SharedMemory::reset()
{
    if (m_data)
        munmap(m_data, m_size);
    if (m_fd >= 0)
        close(m_fd);
    // Cleared so that a later reset or the destructor finds nothing to release.
    m_data = nullptr;
    m_fd = -1;
    m_size = 0;
}

}
