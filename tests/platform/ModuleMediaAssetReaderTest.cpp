/*
 * Reads a short generated clip through the media module and checks the track size, a seek into the
 * video and the errors thrown for files that cannot be read. The reader loads its module on the
 * first loadAsset(), and openVideo() then works on the asset that call returned. Without the
 * module, loadAsset() throws the same error type with the kind unreadable.
 */
#include "platform/ModuleMediaAssetReader.h"

#include "support/TestEnvironment.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

QString mediaModuleFolder()
{
    return QFileInfo(testsupport::buildPath("pierlane_media_encoder")).absolutePath();
}

TEST(ModuleMediaAssetReader, LoadsNothingBeforeTheFirstFileIsRead)
{
    ModuleMediaAssetReader reader({mediaModuleFolder()});
    EXPECT_FALSE(reader.isLoaded());
}

TEST(ModuleMediaAssetReader, TheFirstProbeLoadsTheModuleWhichReadsTheFile)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("clip.mp4"));
    QProcess ffmpeg;
    // Makes 0.4 seconds at 25 frames a second, that is 10 frames numbered 0 to 9, each 96 by 64.
    // The ffmpeg program with libx264 has to be installed, or the test stops at the checks below.
    ffmpeg.start(QStringLiteral("ffmpeg"), {"-nostdin", "-v", "error", "-f", "lavfi", "-i",
                                            "testsrc2=size=96x64:rate=25", "-t", "0.4", "-c:v", "libx264", path});
    ASSERT_TRUE(ffmpeg.waitForFinished(60000));
    ASSERT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.readAllStandardError().toStdString();

    ModuleMediaAssetReader reader({mediaModuleFolder()});
    const auto asset = reader.loadAsset(path);
    EXPECT_TRUE(reader.isLoaded());
    EXPECT_EQ(asset->tracks(MediaType::video).at(0).naturalSize, QSizeF(96, 64));
    // Reading starts at 1/5 of a second. Frames are 1/25 apart, so the first one delivered is
    // frame 5, shown at 5/25.
    auto video = reader.openVideo(*asset, 1, MediaTime::fromRational(1, 5));
    const auto frame = video->nextFrame();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->presentationTime, MediaTime::fromRational(5, 25));
    EXPECT_EQ(frame->image.size(), QSize(96, 64));
    // An error thrown in the module is caught here by its type.
    try {
        reader.loadAsset(folder.filePath(QStringLiteral("none.mp4")));
        // Reached only when nothing was thrown; without it a reader that accepted the file would
        // pass unnoticed.
        ADD_FAILURE() << "a missing file was read";
    } catch (const MediaAssetError& error) {
        EXPECT_EQ(error.kind(), MediaAssetError::Kind::missing);
    }
}

TEST(ModuleMediaAssetReader, WithoutTheModuleEveryFileIsUnreadable)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ModuleMediaAssetReader reader({folder.path()});
    try {
        // The file is never created, yet the kind is unreadable and not missing: without the
        // module nobody looks whether it exists.
        reader.loadAsset(folder.filePath(QStringLiteral("clip.mp4")));
        ADD_FAILURE() << "a file was read without the module";
    } catch (const MediaAssetError& error) {
        EXPECT_EQ(error.kind(), MediaAssetError::Kind::unreadable);
        EXPECT_EQ(error.message(), QStringLiteral("The file is not a video or sound file that can be read."));
    }
    EXPECT_FALSE(reader.isLoaded());
}

} // namespace
