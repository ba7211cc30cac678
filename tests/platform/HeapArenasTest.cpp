#include "platform/linux/HeapArenas.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <malloc.h>

using namespace pierlane;

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool ownAllocator = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool ownAllocator = true;
#else
constexpr bool ownAllocator = false;
#endif
#else
constexpr bool ownAllocator = false;
#endif

constexpr std::size_t megabyte = 1024 * 1024;

// A block taken, written and kept from the compiler, which would otherwise
// drop an allocation nothing reads.
void* touched(std::size_t bytes)
{
    void* block = std::malloc(bytes);
    std::memset(block, 1, bytes);
    asm volatile("" : : "r"(block) : "memory");
    return block;
}

// Whether a block of `bytes`, taken after a block of `before` bytes was
// touched and freed, is mapped on its own rather than carved from a heap.
bool mappedOnItsOwnAfter(std::size_t before, std::size_t bytes)
{
    std::free(touched(before));
    const std::size_t mappedBefore = mallinfo2().hblkhd;
    void* block = touched(bytes);
    const bool mapped = mallinfo2().hblkhd >= mappedBefore + bytes;
    std::free(block);
    return mapped;
}

} // namespace

// The allocator's settings are the process's: each case runs in a child of
// its own.
TEST(HeapArenasTest, PictureSizedBlocksStayMappedOnTheirOwnAfterALargerOneIsFreed)
{
    if (ownAllocator)
        GTEST_SKIP() << "The address sanitizer brings an allocator of its own.";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        std::size_t before;
        std::size_t bytes;
    };
    // A 1080p picture in RGB (8 MB), then smaller ones: a YUV picture (3 MB),
    // a plane of one (2 MB), a megabyte.
    for (const Case& shape : {Case{8 * megabyte, 3 * megabyte}, Case{8 * megabyte, 2 * megabyte},
                              Case{16 * megabyte, 1 * megabyte}}) {
        SCOPED_TRACE(testing::Message() << shape.before << " then " << shape.bytes);
        EXPECT_EXIT(
            {
                HeapArenas::bound();
                std::_Exit(mappedOnItsOwnAfter(shape.before, shape.bytes) ? 0 : 1);
            },
            testing::ExitedWithCode(0), "");
    }
}
