// The model's default screen captures over the real recognition service and
// screen capture, with painted in-memory displays and a scripted recogniser:
// what each capture grabs and what it shows.

#include "tools/ocr/OCRModel.h"
#include "tools/ocr/OCRModelFixture.h"
#include "tools/ocr/OCRScreenCapture.h"
#include "tools/ocr/OCRService.h"

#include "platform/memory/MemoryTextRecognizer.h"

#include <QMutex>

#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::ocrtest;

namespace {

// The defaulted equality lets a test compare a whole list of grabs in one expectation, with
// display, source and size checked together.
struct DisplayGrab {
    quint32 id;
    QRectF source;
    OCRPixelSize output;
    friend bool operator==(const DisplayGrab&, const DisplayGrab&) = default;
};

// Two white displays side by side; records each grab (made on the worker).
class WhiteDisplays : public OCRCaptureSource {
public:
    const OCRDisplayTarget left{1, QRectF(0, 0, 1000, 800), QStringLiteral("Left"), 1};
    // The shared edge is x = 1000: the left display covers 0 to 1000, this one 1000 to 1800. The
    // last value is the density, so its 800 by 600 area is grabbed as 1600 by 1200 pixels.
    const OCRDisplayTarget right{2, QRectF(1000, 0, 800, 600), QStringLiteral("Right"), 2};

    QList<OCRDisplayTarget> currentDisplays() override { return {left, right}; }
    OCROutcome<QSet<quint32>> availableDisplayIDs() override { return QSet<quint32>{1, 2}; }
    OCROutcome<QImage> grab(const OCRDisplayTarget& display, const QRectF& source, OCRPixelSize output,
                            const QList<quint32>&) override
    {
        // The worker appends here while the test reads through grabs() on its own thread, so both
        // take the lock.
        QMutexLocker lock(&m_mutex);
        m_grabs.append({display.id, source, output});
        // The picture has exactly the size asked for, so the dimensions the model shows later
        // follow from the capture's own request.
        QImage image(int(output.width), int(output.height), QImage::Format_RGB32);
        image.fill(Qt::white);
        return image;
    }
    // Returns a copy made under the lock, which the caller can go on comparing after the lock is
    // released.
    QList<DisplayGrab> grabs() const
    {
        QMutexLocker lock(&m_mutex);
        return m_grabs;
    }

private:
    mutable QMutex m_mutex;
    QList<DisplayGrab> m_grabs;
};

// Members are declared in the order they depend on each other: the service refers to the
// recogniser, the capture to the displays and the service, the model to most of the rest.
// Destruction runs backwards, so the model goes first; keep that order when adding a member.
struct ScreenModel {
    AppNotifications notifications;
    PermissionSettingsHandoff handoff;
    // Both callbacks answer at once, with access granted and no error, so a test does not wait for
    // the system.
    ScreenCapturePermission permission{
        handoff, notifications, [](std::function<void(bool)> answer) { answer(true); },
        [](std::function<void(std::optional<ScreenCaptureError>)> done) { done(std::nullopt); }};
    MemoryPasteboard pasteboard;
    Panels panels;
    MemoryTextRecognizer recognizer;
    OCRService service{recognizer};
    WhiteDisplays displays;
    OCRScreenCapture capture{displays, service};
    // The selection the stand-in selector answers.
    OCROutcome<OCRScreenSelection> selection = OCRCancelled{};
    std::unique_ptr<OCRModel> model;

    ScreenModel()
    {
        // The script ignores the picture, so the text shows only that a recognition ran; what was
        // captured is checked through the recorded grabs.
        recognizer.setScript([](const QImage&) {
            TextRecognitionResult result;
            result.observations.append({QStringLiteral("Quarterly report"), 0.9, QRectF(0, 0, 1, 0.2)});
            return result;
        });
        OCRModel::Operations operations;
        operations.recognizer = OCRModel::serviceRecognizer(service);
        operations.displayRecognizer = OCRModel::screenRecognizer(capture);
        // The selection is read when the selector is called, so a test must set it before it
        // starts the capture. Left alone, it answers as a user who gave up.
        operations.regionRecognizer = OCRModel::regionRecognizer(
            capture, [this](OCRModel::Cancellation, std::function<void(OCROutcome<OCRScreenSelection>)> chosen) {
                chosen(selection);
            });
        operations.screenAccess = OCRModel::permissionAccess(permission);
        model = std::make_unique<OCRModel>(permission, pasteboard, panels, std::move(operations));
    }
    // The body runs before the members are destroyed, so work still on the service ends while the
    // recogniser and displays exist.
    ~ScreenModel() { service.waitForDone(); }

    bool finished() { return waitUntil([&] { return !model->isBusy(); }); }
};

TEST(OCRModelScreen, TheDisplayShortcutGrabsThatWholeDisplayAtItsDensity)
{
    ScreenModel m;
    m.model->captureFullScreen(m.displays.right);
    ASSERT_TRUE(m.finished());
    // The source is in the display's own coordinates: it starts at 0, 0 although the display
    // begins at x = 1000. At density 2, 800 by 600 becomes 1600 by 1200.
    EXPECT_EQ(m.displays.grabs(), (QList<DisplayGrab>{{2, QRectF(0, 0, 800, 600), OCRPixelSize{1600, 1200}}}));
    EXPECT_EQ(m.model->text(), QStringLiteral("Quarterly report"));
    EXPECT_EQ(m.model->dimensions(), QString::fromUtf8("1600 \u00D7 1200 processed pixels"));
    EXPECT_EQ(m.model->sourceName(), QStringLiteral("Right"));
}

TEST(OCRModelScreen, AnAreaAcrossBothDisplaysGrabsEachOnesPart)
{
    ScreenModel m;
    // The area runs from x = 900 to 1100 and so crosses the edge at 1000, leaving 100 on either
    // display.
    m.selection = OCRScreenSelection{QRectF(900, 100, 200, 100), {m.displays.left, m.displays.right}};
    m.model->captureRegionFromShortcut();
    ASSERT_TRUE(m.finished());
    const QList<DisplayGrab> grabs = m.displays.grabs();
    ASSERT_EQ(grabs.size(), 2);
    EXPECT_EQ(grabs[0].id, 1u);
    EXPECT_EQ(grabs[0].source, QRectF(900, 100, 100, 100));
    EXPECT_EQ(grabs[1].id, 2u);
    // Desktop x = 1000 less the display's own left edge of 1000 gives 0.
    EXPECT_EQ(grabs[1].source, QRectF(0, 100, 100, 100));
    EXPECT_EQ(m.model->text(), QStringLiteral("Quarterly report"));
    EXPECT_EQ(m.model->sourceName(), QStringLiteral("Screen region"));
}

TEST(OCRModelScreen, AnAreaSelectionGivenUpGrabsNothing)
{
    ScreenModel m;
    m.model->captureRegionFromShortcut();
    ASSERT_TRUE(m.finished());
    EXPECT_TRUE(m.displays.grabs().isEmpty());
    EXPECT_EQ(m.model->message(), cancelledMessage);
    EXPECT_EQ(m.model->error(), std::nullopt);
}

// Both captures start making the recogniser ready with the options the
// service reads with, an area before the user has chosen it (here: gave up).
TEST(OCRModelScreen, ACaptureMakesTheRecogniserReadyBeforeItsPictureIsThere)
{
    // The list has one entry, so the comparison also fails if a single capture makes the
    // recogniser ready twice.
    const std::vector<TextRecognitionOptions> serviceOptions{{TextRecognitionLevel::accurate, true, 0}};
    {
        ScreenModel m;
        m.model->captureRegionFromShortcut();
        ASSERT_TRUE(m.finished());
        // An idle model does not say that the preparation has ended, so the service is waited for
        // before its record is read.
        m.service.waitForDone();
        EXPECT_EQ(m.recognizer.preparedOptions(), serviceOptions);
        EXPECT_TRUE(m.recognizer.performedImages().empty());
    }
    {
        ScreenModel m;
        m.model->captureFullScreen(m.displays.left);
        ASSERT_TRUE(m.finished());
        m.service.waitForDone();
        EXPECT_EQ(m.recognizer.preparedOptions(), serviceOptions);
    }
}

} // namespace
