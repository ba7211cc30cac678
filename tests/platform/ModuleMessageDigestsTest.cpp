/*
 * Checks that SHA-256 digests are made by a module loaded on the first request, and that a folder
 * without the module still gives digests.
 */
#include "platform/ModuleMessageDigests.h"

#include "support/TestEnvironment.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

QString digestsModuleFolder()
{
    return QFileInfo(testsupport::buildPath("pierlane_message_digests")).absolutePath();
}

// A null digest becomes an empty array, so the caller's comparison fails with the case's name
// instead of crashing.
QByteArray abcDigest(MessageDigests& digests)
{
    const std::unique_ptr<MessageDigest> digest = digests.createSha256();
    if (!digest)
        return {};
    digest->addData("abc", 3);
    return digest->result().toHex();
}

} // namespace

TEST(ModuleMessageDigests, LoadsTheModuleOnTheFirstDigestAndFallsBackToQtWithoutIt)
{
    QTemporaryDir empty;
    struct Case {
        const char* name;
        QString folder;
        bool loaded;
    };
    const Case cases[] = {
        {"module built", digestsModuleFolder(), true},
        {"no module", empty.path(), false},
    };
    for (const Case& c : cases) {
        ModuleMessageDigests digests({c.folder});
        EXPECT_FALSE(digests.isLoaded()) << c.name;
        // Both cases expect the same published digest of "abc", so the result cannot tell which
        // implementation ran; only isLoaded() afterwards does.
        EXPECT_EQ(abcDigest(digests), QByteArray("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"))
            << c.name;
        EXPECT_EQ(digests.isLoaded(), c.loaded) << c.name;
    }
}
