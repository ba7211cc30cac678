/*
 * Checks how cameras are found on Linux: the decision made from a node's capability bits, the
 * choice and order of nodes in a device folder, and the query of a path on the real file system.
 * The first two work on made-up Capability values, and the folder test passes in a callback that
 * answers in place of the kernel, so no camera is needed. The query test uses files that are no
 * cameras and expects no answer for any of them. The last test covers the in-memory device lists
 * that stand in for real devices elsewhere.
 */
#include "platform/linux/V4l2Cameras.h"

#include "platform/memory/MemoryCaptureDevices.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <sys/stat.h>

using namespace pierlane;
using V4l2Cameras::Capability;

namespace {

// The kernel's capability bits (linux/videodev2.h).
constexpr quint32 videoCapture = 0x00000001;
constexpr quint32 videoOutput = 0x00000002;
constexpr quint32 videoCaptureMultiplanar = 0x00001000;
constexpr quint32 metadataCapture = 0x00800000;
// Not needed to count as a camera: the multi-planar row below lacks this bit and is still one.
constexpr quint32 streaming = 0x04000000;
// When this bit is set, the general capabilities describe the whole device and the node's own
// field describes the single node. Without it the node's field carries no meaning.
constexpr quint32 deviceCaps = 0x80000000;

TEST(V4l2Cameras, ANodeIsACameraWhenItCapturesFrames)
{
    struct Case {
        const char* name;
        quint32 capabilities;
        quint32 nodeCaps;
        bool camera;
    };
    // The node's own bits decide when deviceCaps is set: the metadata node belongs to a device
    // that captures video, yet its own field lacks videoCapture, so it is no camera. Without
    // deviceCaps the general field decides: the old output driver is refused although its node
    // field says videoCapture.
    const Case cases[] = {
        {"a capture node", deviceCaps | videoCapture | metadataCapture | streaming, videoCapture | streaming, true},
        {"the webcam's metadata node", deviceCaps | videoCapture | metadataCapture | streaming,
         metadataCapture | streaming, false},
        {"a multi-planar capture node", deviceCaps | videoCaptureMultiplanar, videoCaptureMultiplanar, true},
        {"an output node", deviceCaps | videoOutput, videoOutput, false},
        {"an old driver without node capabilities", videoCapture | streaming, 0, true},
        {"an old output driver", videoOutput, videoCapture, false},
        {"nothing at all", 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(V4l2Cameras::capturesFrames({QStringLiteral("Cam"), QString(), c.capabilities, c.nodeCaps}),
                  c.camera);
    }
}

TEST(V4l2Cameras, TheListHoldsTheCapturingVideoNodesInNumberOrder)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString root = folder.path();
    // The files are created out of order, and sorting by text would put video10 before video2. The
    // names after video3 each break the pattern of "video" followed by digits alone.
    for (const char* name : {"video10", "video2", "video0", "video1", "video3", "videoX", "video", "vbi0", "media0",
                             "video-extra", "video00x"}) {
        QFile file(root + QLatin1Char('/') + QString::fromUtf8(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const quint32 camera = deviceCaps | videoCapture;
    const quint32 metadata = deviceCaps | metadataCapture;
    // The entries for videoX and vbi0 answer as capturing cameras on purpose: if the name filter
    // let them through, they would appear in the list.
    std::map<QString, Capability> answers{
        {root + QStringLiteral("/video0"), {QStringLiteral("Integrated Camera"), QStringLiteral("usb-1"), camera, videoCapture}},
        {root + QStringLiteral("/video1"), {QStringLiteral("Integrated Camera"), QStringLiteral("usb-1"), metadata, metadataCapture}},
        {root + QStringLiteral("/video2"), {QString(), QStringLiteral("usb-2"), camera, videoCapture}},
        {root + QStringLiteral("/video10"), {QStringLiteral("Desk Cam"), QStringLiteral("usb-3"), camera, videoCapture}},
        // video3 does not answer (not a V4L2 node).
        {root + QStringLiteral("/videoX"), {QStringLiteral("Not a node name"), QString(), camera, videoCapture}},
        {root + QStringLiteral("/vbi0"), {QStringLiteral("Not a video node"), QString(), camera, videoCapture}},
    };
    // Records every path the list asks about, which shows that unsuitable names are dropped before
    // any device is touched.
    QStringList asked;
    // The answers are captured by reference, so clearing the map further down changes what this
    // callback returns. No entry stands for a node that does not answer.
    auto ask = [&](const QString& path) -> std::optional<Capability> {
        asked.append(QDir(root).relativeFilePath(path));
        const auto found = answers.find(path);
        if (found == answers.end())
            return std::nullopt;
        return found->second;
    };
    // A camera without a name of its own is listed under its file name, as video2 is here.
    const QList<CaptureDevice> expected{
        {root + QStringLiteral("/video0"), QStringLiteral("Integrated Camera")},
        {root + QStringLiteral("/video2"), QStringLiteral("video2")},
        {root + QStringLiteral("/video10"), QStringLiteral("Desk Cam")},
    };
    EXPECT_EQ(V4l2Cameras::list(root, ask), expected);
    // This has to be checked before present() is called, since that uses the same callback and
    // would add to the record.
    EXPECT_EQ(asked, (QStringList{QStringLiteral("video0"), QStringLiteral("video1"), QStringLiteral("video2"),
                                  QStringLiteral("video3"), QStringLiteral("video10")}));
    EXPECT_TRUE(V4l2Cameras::present(root, ask));
    // The files remain in the folder, so only the missing answers can turn the result to false.
    answers.clear();
    EXPECT_FALSE(V4l2Cameras::present(root, ask));
}

TEST(V4l2Cameras, OnlyACharacterDeviceThatAnswersAsV4l2IsAsked)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString plain = folder.filePath(QStringLiteral("video0"));
    {
        QFile file(plain);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a device");
    }
    const QString link = folder.filePath(QStringLiteral("video1"));
    // The link has a video node's name and leads to a real character device, which gives no V4L2
    // answer.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), link));
    const QString fifo = folder.filePath(QStringLiteral("video2"));
    // Opening a FIFO for reading normally blocks until a writer appears, so a query that simply
    // opened it would hang the test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    struct Case {
        const char* name;
        QString path;
    };
    const Case cases[] = {
        {"a regular file", plain},
        {"a link to a character device", link},
        {"a FIFO (never waited on)", fifo},
        {"a character device that is no V4L2 node", QStringLiteral("/dev/null")},
        {"nothing there", folder.filePath(QStringLiteral("video9"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(V4l2Cameras::query(c.path), std::nullopt);
    }
    // The three names in the folder all fit the video node pattern, so an empty list means that
    // each was refused by the query used when no callback is given.
    EXPECT_EQ(V4l2Cameras::list(folder.path()), QList<CaptureDevice>());
}

TEST(MemoryCaptureDevices, ListsWhatTheTestSet)
{
    MemoryCaptureDevices devices;
    EXPECT_TRUE(devices.microphones().isEmpty());
    EXPECT_TRUE(devices.cameras().isEmpty());
    const QList<CaptureDevice> microphones{{QStringLiteral("mic"), QStringLiteral("Mic")}};
    const QList<CaptureDevice> cameras{{QStringLiteral("/dev/video0"), QStringLiteral("Cam")}};
    // The two lists differ in content, so mixing up microphones and cameras would show in the
    // comparisons.
    devices.setMicrophones(microphones);
    devices.setCameras(cameras);
    EXPECT_EQ(devices.microphones(), microphones);
    EXPECT_EQ(devices.cameras(), cameras);
}

} // namespace
