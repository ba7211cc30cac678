/*
 * Covers how BackendModule searches the given folders for a library and resolves functions in it,
 * for a module that loads, one that is found nowhere and a file that is no library. A failed
 * resolve returns null, and errorString tells the cases apart.
 */
#include "platform/BackendModule.h"

#include "support/TestEnvironment.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pierlane;

TEST(BackendModule, ResolvesAnExportedFunctionOfAModuleInTheGivenFolder)
{
    const QFileInfo built(testsupport::buildPath("pierlane_voice_capture"));
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    // The first folder has no such module; the second has.
    BackendModule module(built.fileName(), {elsewhere.path(), built.absolutePath()});
    EXPECT_NE(module.resolve("pierlane_create_audio_capture"), nullptr);
    EXPECT_EQ(module.resolve("pierlane_no_such_function"), nullptr);
    // Still empty after the failed lookup above: a missing function in a loaded module is not
    // reported as a loading error.
    EXPECT_TRUE(module.errorString().isEmpty());
}

TEST(BackendModule, AMissingModuleResolvesNothingAndSaysWhy)
{
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    BackendModule module(QStringLiteral("pierlane_absent.so"), {empty.path()});
    EXPECT_EQ(module.resolve("anything"), nullptr);
    EXPECT_EQ(module.errorString(), QStringLiteral("pierlane_absent.so was not found."));
}

TEST(BackendModule, AFileThatIsNoLibraryDoesNotLoad)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile file(folder.filePath(QStringLiteral("pierlane_broken.so")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a shared object");
    // Writes the buffered bytes to disk before the module tries to load the file.
    file.close();
    BackendModule module(QStringLiteral("pierlane_broken.so"), {folder.path()});
    EXPECT_EQ(module.resolve("anything"), nullptr);
    EXPECT_FALSE(module.errorString().isEmpty());
    // The loader's own wording varies by platform, so the test only rules out the not-found
    // message.
    EXPECT_NE(module.errorString(), QStringLiteral("pierlane_broken.so was not found."));
}
