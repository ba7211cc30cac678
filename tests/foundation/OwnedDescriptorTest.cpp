// The descriptor owner closes exactly what it holds: once, when it goes, is
// replaced or is moved over; a moved-from owner closes nothing.

#include "foundation/FileDescriptor.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <utility>

using pierlane::OwnedDescriptor;

namespace {

bool isOpen(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

int openNull() { return ::open("/dev/null", O_RDONLY | O_CLOEXEC); }

TEST(OwnedDescriptorTest, ClosesWhatItHoldsWhenItGoesIsReplacedOrMovedOver)
{
    const int first = openNull();
    ASSERT_GE(first, 0);
    {
        const OwnedDescriptor owner(first);
        EXPECT_TRUE(owner.isOpen());
        EXPECT_EQ(owner.get(), first);
    }
    EXPECT_FALSE(isOpen(first)) << "closed when the owner went";

    const int a = openNull();
    const int b = openNull();
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    OwnedDescriptor owner(a);
    owner.reset(b);
    EXPECT_FALSE(isOpen(a)) << "the replaced one is closed";
    EXPECT_TRUE(isOpen(b));

    const int c = openNull();
    ASSERT_GE(c, 0);
    OwnedDescriptor other(c);
    owner = std::move(other);
    EXPECT_FALSE(isOpen(b)) << "the one moved over is closed";
    EXPECT_TRUE(isOpen(c)) << "the moved one stays open in its new owner";
    EXPECT_EQ(owner.get(), c);
    EXPECT_FALSE(other.isOpen()); // NOLINT(bugprone-use-after-move): a moved-from owner holds none

    OwnedDescriptor taken(std::move(owner));
    EXPECT_EQ(taken.get(), c);
    EXPECT_EQ(owner.get(), -1); // NOLINT(bugprone-use-after-move)
    taken.reset();
    EXPECT_FALSE(isOpen(c));
    EXPECT_FALSE(taken.isOpen());
}

} // namespace
