#include "platform/ModuleAudioCapture.h"

#include "support/TestEnvironment.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

QString moduleFolder()
{
    return QFileInfo(testsupport::buildPath("pierlane_voice_capture")).absolutePath();
}

} // namespace

TEST(ModuleAudioCapture, LoadsNothingBeforeTheFirstTake)
{
    ModuleAudioCapture capture({moduleFolder()});
    EXPECT_FALSE(capture.isLoaded());
}

TEST(ModuleAudioCapture, TheFirstTakeLoadsTheCaptureModuleWhichAnswersForIt)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ModuleAudioCapture capture({moduleFolder()});
    AudioCapture::Settings unsupported;
    unsupported.sampleRate = 0;
    QString failure;
    // The settings are refused by the sound server's capture itself, so the
    // answer shows that the module was loaded and asked.
    EXPECT_EQ(capture.createRecorder(folder.path(), QStringLiteral("Recording-1"), QStringLiteral(".m4a"), unsupported,
                                     &failure),
              nullptr);
    EXPECT_TRUE(capture.isLoaded());
    EXPECT_EQ(failure, QStringLiteral("The recording settings are not supported."));
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("Recording-1.m4a"))));
}

TEST(ModuleAudioCapture, WithoutTheModuleATakeFailsLikeAMissingEncoder)
{
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    ModuleAudioCapture capture({empty.path()});
    QString failure;
    EXPECT_EQ(capture.createRecorder(empty.path(), QStringLiteral("Recording-1"), QStringLiteral(".m4a"),
                                     AudioCapture::Settings{}, &failure),
              nullptr);
    EXPECT_FALSE(capture.isLoaded());
    EXPECT_EQ(failure, QStringLiteral("No AAC encoder is available."));
    // No file is made for a take that cannot be encoded.
    EXPECT_TRUE(QDir(empty.path()).isEmpty());
    // A second take does not look again.
    failure.clear();
    EXPECT_EQ(capture.createRecorder(empty.path(), QStringLiteral("Recording-1"), QStringLiteral(".m4a"),
                                     AudioCapture::Settings{}, &failure),
              nullptr);
    EXPECT_EQ(failure, QStringLiteral("No AAC encoder is available."));
}
