#pragma once
// An anonymous block of memory that another process can map: a memory file
// (memfd) mapped here for reading and writing. Its descriptor is what travels to the
// other process, which maps it again; pages once touched stay mapped in both, so a
// block that is reused costs no page faults after its first use.

#include "base/result.h"

#include <cstddef>
#include <span>
#include <string>

namespace tarvelo {

class SharedMemory {
public:
    // A block of `size` bytes (at least one page), zero-filled, named `name` in
    // /proc/<pid>/maps.
    static ErrorOr<SharedMemory> create(std::string const& name, std::size_t size);

    SharedMemory(SharedMemory&& other) noexcept;
    SharedMemory& operator=(SharedMemory&& other) noexcept;
    SharedMemory(SharedMemory const&) = delete;
    SharedMemory& operator=(SharedMemory const&) = delete;
    ~SharedMemory();

    std::span<std::byte> bytes() const { return { m_data, m_size }; }
    std::size_t size() const { return m_size; }
    // The memory file; it stays owned by this object (duplicate it to hand it over).
    int descriptor() const { return m_fd; }

private:
    SharedMemory(int fd, std::byte* data, std::size_t size)
        : m_fd(fd)
        , m_data(data)
        , m_size(size)
    {
    }
    void reset();

    int m_fd { -1 };
    std::byte* m_data { nullptr };
    std::size_t m_size { 0 };
};

}
