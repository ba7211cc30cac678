// The camera through the media module: nothing is mapped before the first
// open, the module's backend answers once loaded, and without the module a
// camera is refused in words.
#include "platform/ModuleCameraCapture.h"

#include "support/TestEnvironment.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

QString cameraModuleFolder()
{
    return QFileInfo(testsupport::buildPath("pierlane_media_encoder")).absolutePath();
}

} // namespace

TEST(ModuleCameraCapture, LoadsNothingBeforeTheFirstOpen)
{
    ModuleCameraCapture capture({cameraModuleFolder()});
    EXPECT_FALSE(capture.isLoaded());
}

TEST(ModuleCameraCapture, TheFirstOpenLoadsTheModuleWhoseBackendAnswers)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ModuleCameraCapture capture({cameraModuleFolder()});
    const QString missing = folder.filePath(QStringLiteral("video0"));
    QString failure;
    EXPECT_EQ(capture.open(missing, {}, [](const CameraFrame&) {}, &failure), nullptr);
    EXPECT_TRUE(capture.isLoaded());
    // The V4L2 backend's own words for a device that is not there.
    EXPECT_EQ(failure, QStringLiteral("The camera “%1” could not be opened: No such file or directory").arg(missing));
}

TEST(ModuleCameraCapture, WithoutTheModuleACameraIsRefusedInWords)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ModuleCameraCapture capture({folder.path()});
    QString failure;
    EXPECT_EQ(capture.open(QStringLiteral("/dev/video0"), {}, [](const CameraFrame&) {}, &failure), nullptr);
    EXPECT_FALSE(capture.isLoaded());
    EXPECT_EQ(failure,
              QStringLiteral("The camera “/dev/video0” could not be opened: the camera support is not installed."));
}
