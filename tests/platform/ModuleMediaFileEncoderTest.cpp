/*
 * Checks an MP4 writer whose module is loaded only when createWriter() is first called. With the
 * module present, one frame is taken through the whole sequence: add the track, start writing,
 * start the session, append, end the session, finish. With an empty folder, the caller gets a null
 * writer and an error text instead.
 */
#include "platform/ModuleMediaFileEncoder.h"

#include "support/TestEnvironment.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

QString encoderModuleFolder()
{
    return QFileInfo(testsupport::buildPath("pierlane_media_encoder")).absolutePath();
}

TEST(ModuleMediaFileEncoder, LoadsNothingBeforeTheFirstWriter)
{
    ModuleMediaFileEncoder encoder({encoderModuleFolder()});
    EXPECT_FALSE(encoder.isLoaded());
}

TEST(ModuleMediaFileEncoder, TheFirstWriterLoadsTheModuleWhichWritesTheFile)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ModuleMediaFileEncoder encoder({encoderModuleFolder()});
    const QString path = folder.filePath(QStringLiteral("take.mp4"));
    QString error;
    auto writer = encoder.createWriter(path, &error);
    ASSERT_TRUE(writer) << error.toStdString();
    EXPECT_TRUE(encoder.isLoaded());
    MediaVideoTrackSettings video;
    video.width = 64;
    video.height = 48;
    video.averageBitRate = 64 * 48 * 5;
    ASSERT_TRUE(writer->addVideoTrack(video));
    ASSERT_TRUE(writer->startWriting());
    // The session runs from 3 s to 3.5 s and the one frame is stamped at its very start, so a
    // recording whose times do not begin at zero has to be accepted.
    writer->startSession(MediaTime::fromSeconds(3));
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(writer->appendVideo(MediaVideoFrame::fromImage(picture), MediaTime::fromSeconds(3), MediaTime::invalid()));
    writer->endSession(MediaTime::fromSeconds(3.5));
    ASSERT_TRUE(writer->finishWriting()) << writer->errorDescription().toStdString();
    EXPECT_GT(QFileInfo(path).size(), 500);
}

TEST(ModuleMediaFileEncoder, WithoutTheModuleNoWriterIsMadeAndSaysWhy)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ModuleMediaFileEncoder encoder({folder.path()});
    QString error;
    EXPECT_FALSE(encoder.createWriter(folder.filePath(QStringLiteral("take.mp4")), &error));
    EXPECT_EQ(error, QStringLiteral("No H.264 encoder is available."));
    // A refused writer must not leave an empty file behind at the path it was asked for.
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("take.mp4"))));
}

} // namespace
