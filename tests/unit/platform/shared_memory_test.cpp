/*
 * Tests SharedMemory::create, which answers an ErrorOr holding a named, page-rounded block with
 * size, bytes and descriptor accessors. The first test maps a duplicate of the descriptor as a
 * second process would and checks that writes show through it. The second checks how an empty
 * request is rounded and that moves keep a single owner. The third reads /proc/self/maps and the
 * close-on-exec flag.
 */
#include "platform/shared_memory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace tarvelo {
namespace {

TEST(SharedMemory, WhatIsWrittenIsSeenThroughASecondMappingOfTheDescriptor)
{
    auto memory = SharedMemory::create("shared-memory-test", 10000);
    ASSERT_TRUE(memory) << memory.error();
    // The size rounds up to whole pages: with 4096-byte pages, 10000 bytes become three pages,
    // which is 12288 bytes.
    auto const page = std::size_t(sysconf(_SC_PAGESIZE));
    EXPECT_EQ(memory->size() % page, 0u);
    EXPECT_GE(memory->size(), 10000u);

    // As the other process does: a duplicate of the descriptor, mapped for reading.
    int const copy = dup(memory->descriptor());
    ASSERT_GE(copy, 0);
    void* seen = mmap(nullptr, memory->size(), PROT_READ, MAP_SHARED, copy, 0);
    // Closing the duplicate right after mmap is fine, because the mapping holds its own reference
    // to the file.
    close(copy);
    ASSERT_NE(seen, MAP_FAILED);
    std::string const text = "a text at the block's start";
    std::memcpy(memory->bytes().data(), text.data(), text.size());
    // Writing the very last byte checks that the second mapping covers the whole rounded size.
    std::memcpy(memory->bytes().data() + memory->size() - 1, "z", 1);
    EXPECT_EQ(std::string(static_cast<char const*>(seen), text.size()), text);
    EXPECT_EQ(static_cast<char const*>(seen)[memory->size() - 1], 'z');
    munmap(seen, memory->size());
}

TEST(SharedMemory, AnEmptyRequestGetsOnePageAndAMovedBlockOwnsTheMemoryOnce)
{
    auto memory = SharedMemory::create("shared-memory-test", 0);
    ASSERT_TRUE(memory) << memory.error();
    EXPECT_EQ(memory->size(), std::size_t(sysconf(_SC_PAGESIZE)));
    int const fd = memory->descriptor();

    SharedMemory moved = std::move(*memory);
    // The moved-from block is left empty, with descriptor -1 and size 0.
    EXPECT_EQ(memory->descriptor(), -1);
    EXPECT_EQ(memory->size(), 0u);
    EXPECT_EQ(moved.descriptor(), fd);
    // Self-move assignment must keep the descriptor open and owned.
    moved = std::move(moved);
    EXPECT_EQ(moved.descriptor(), fd);
    {
        SharedMemory gone = std::move(moved);
    }
    // Closed with its last owner.
    EXPECT_EQ(fcntl(fd, F_GETFD), -1);
}

TEST(SharedMemory, TheBlockIsNamedInTheMapsAndItsDescriptorIsNotInherited)
{
    auto memory = SharedMemory::create("shared-memory-test-name", 1);
    ASSERT_TRUE(memory) << memory.error();
    std::ifstream maps("/proc/self/maps");
    std::string const all((std::istreambuf_iterator<char>(maps)), std::istreambuf_iterator<char>());
    // A "memfd:" prefix on the given name is how Linux lists a memfd_create mapping.
    EXPECT_NE(all.find("memfd:shared-memory-test-name"), std::string::npos);
    // FD_CLOEXEC means the descriptor is closed in any program started through exec.
    EXPECT_TRUE(fcntl(memory->descriptor(), F_GETFD) & FD_CLOEXEC);
}

}
}
