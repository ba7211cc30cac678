// The capture side's small views: the webcam preview shows the frames the
// camera capture delivers, cropped to fill; the permission row and its
// popover follow the permission object and call its two operations.
#include "recorder/window/RecorderCameraPreview.h"
#include "recorder/window/RecorderPermissionView.h"

#include "notch/NotchToolWindow.h"
#include "platform/AppNotifications.h"
#include "platform/PermissionSettingsHandoff.h"
#include "platform/ScreenCapturePermission.h"
#include "platform/SystemAppearance.h"
#include "platform/memory/MemoryCameraCapture.h"
#include "platform/memory/MemoryMediaFileEncoder.h"
#include "recorder/capture/RecordingCameraCapture.h"
#include "recorder/capture/RecordingCameraPreviewSession.h"
#include "support/InkContrast.h"
#include "support/TestEnvironment.h"
#include "widgets/kit/PierLaneIcon.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include <gtest/gtest.h>

#include <optional>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

// A 16:9 frame: a green band over its left fifth, red elsewhere.
QImage bandedFrame(QSize size = QSize(1280, 720))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::red);
    QPainter p(&image);
    // The band is a whole-pixel fifth: 256 of 1280 columns, or 12 of 64 for the small frames. Its
    // position tells the tests where a pixel of the view came from, so the sampled points below
    // depend on this width.
    p.fillRect(QRect(0, 0, size.width() / 5, size.height()), Qt::green);
    return image;
}

// Each channel may differ by less than 12, which absorbs rounding when a frame is scaled into the
// view. Alpha is not compared.
bool isColour(const QColor& pixel, const QColor& expected)
{
    return std::abs(pixel.red() - expected.red()) < 12 && std::abs(pixel.green() - expected.green()) < 12
        && std::abs(pixel.blue() - expected.blue()) < 12;
}

// A permission object whose checks the test answers.
struct Permission {
    // The members are in dependency order: permission comes last because it is built from handoff
    // and notifications, and its callbacks use preflight, verifications and pending through this.
    // It is also destroyed first. The captured this means a Permission must stay where it was
    // constructed.
    AppNotifications notifications;
    PermissionSettingsHandoff handoff; // no settings provider: nothing opens here
    // What the quick query answers. A test sets it before calling refresh().
    bool preflight = false;
    int verifications = 0;
    std::function<void(std::optional<ScreenCaptureError>)> pending;
    // The two checks behave differently on purpose. The quick query answers at once, inside the
    // call, while the full verification just stores its callback, so the permission stays in its
    // checking state until the test calls answer().
    ScreenCapturePermission permission{
        handoff, notifications, [this](std::function<void(bool)> answer) { answer(preflight); },
        [this](std::function<void(std::optional<ScreenCaptureError>)> done) {
            ++verifications;
            pending = std::move(done);
        }};

    void answer(std::optional<ScreenCaptureError> error)
    {
        // Needs a verification in progress, since calling an empty std::function throws. The
        // callback is moved out and pending cleared before it runs, so a new verification started
        // from inside it would keep its own callback.
        auto done = std::move(pending);
        pending = nullptr;
        done(std::move(error));
    }
};

} // namespace

TEST(RecorderCameraPreview, FillSourceCropsToTheViewsAspect)
{
    struct Case {
        QSizeF frame, view;
        QRectF source;
    };
    // The expected source keeps the view's aspect and is centred in the frame. For the square view
    // the full height of 720 stays, the width becomes 720, and x is (1280 - 720) / 2 = 280. For
    // the portrait camera the full width of 720 stays, the height is 720 * 90 / 160 = 405, and y
    // is (1280 - 405) / 2 = 437.5, a half pixel that needs QRectF. An empty view has no aspect to
    // divide by, so the whole frame is expected.
    const Case cases[] = {
        {{1280, 720}, {160, 90}, {0, 0, 1280, 720}},      // same shape: all of it
        {{1280, 720}, {160, 160}, {280, 0, 720, 720}},    // square: the middle
        {{1280, 720}, {320, 90}, {0, 180, 1280, 360}},    // wider: a middle band
        {{720, 1280}, {160, 90}, {0, 437.5, 720, 405}},   // a portrait camera
        {{1280, 720}, {0, 0}, {0, 0, 1280, 720}},         // nothing to fill
    };
    for (const Case& c : cases) {
        const QRectF source = RecorderCameraPreview::fillSource(c.frame, c.view);
        EXPECT_NEAR(source.x(), c.source.x(), 1e-9);
        EXPECT_NEAR(source.y(), c.source.y(), 1e-9);
        EXPECT_NEAR(source.width(), c.source.width(), 1e-9);
        EXPECT_NEAR(source.height(), c.source.height(), 1e-9);
    }
}

// Follows one frame from the in-memory camera through the capture's preview session into the
// widget. The picture is polled with fresh grabs because the test does not control when a frame
// arrives.
TEST(RecorderCameraPreview, ShowsTheFrameTheCameraCaptureDelivers)
{
    MemoryCameraCapture camera;
    camera.setDevices({QStringLiteral("/dev/video0")});
    camera.setClip({bandedFrame()});
    MemoryMediaFileEncoder encoder;
    RecordingCameraCapture capture(
        camera,
        [] { return QList<RecordingCameraCapture::Camera>{{QStringLiteral("/dev/video0"), QStringLiteral("Cam")}}; },
        encoder);
    // The preview is given a pointer to a session that belongs to capture, so it is declared after
    // capture and destroyed before it.
    RecorderCameraPreview preview(&capture.previewSession());
    preview.resize(160, 90);
    preview.show();
    // Not started: black.
    EXPECT_TRUE(isColour(preview.grab().toImage().pixelColor(80, 45), Qt::black));

    capture.startPreview(std::nullopt);
    // At 160 by 90 the frame is scaled by 1/8, so the 256-pixel band covers view columns 0 to 31.
    // Column 80 is therefore red and column 8 green, which also shows that the picture is not
    // mirrored.
    ASSERT_TRUE(waitUntil([&] { return isColour(preview.grab().toImage().pixelColor(80, 45), Qt::red); }, 3000));
    EXPECT_TRUE(isColour(preview.grab().toImage().pixelColor(8, 45), Qt::green));

    // A square view crops the sides off: the green band is gone, no black
    // bars either.
    preview.resize(160, 160);
    // The square crop starts at frame column 280, past the band's last column 255, so even view
    // column 1 is red. Rows 1 and 158 would be black if the frame were fitted instead of cropped:
    // it would be 90 high with 35-pixel bars.
    const QImage square = preview.grab().toImage();
    EXPECT_TRUE(isColour(square.pixelColor(1, 80), Qt::red));
    EXPECT_TRUE(isColour(square.pixelColor(80, 1), Qt::red));
    EXPECT_TRUE(isColour(square.pixelColor(80, 158), Qt::red));

    // Stopped: black again; the view stopped nothing itself before.
    EXPECT_EQ(camera.running(), 1);
    capture.stopPreview();
    ASSERT_TRUE(waitUntil([&] { return isColour(preview.grab().toImage().pixelColor(80, 45), Qt::black); }, 3000));
}

TEST(RecorderCameraPreview, ASwappedSessionShowsInTheSameView)
{
    // The sessions are driven by hand here, without a camera. Both are declared before the view,
    // which holds them by pointer, so they outlive it.
    RecordingCameraPreviewSession first;
    RecordingCameraPreviewSession second;
    first.setRunning(true);
    second.setRunning(true);
    QImage blue(64, 36, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    first.deliver(bandedFrame(QSize(64, 36)));
    second.deliver(blue);
    // Lets the event loop run, so that a queued delivery has arrived before the first grab.
    spinFor(10);

    RecorderCameraPreview preview(&first);
    preview.resize(160, 90);
    EXPECT_TRUE(isColour(preview.grab().toImage().pixelColor(80, 45), Qt::red));
    preview.setSession(&second);
    EXPECT_EQ(preview.session(), &second);
    EXPECT_TRUE(isColour(preview.grab().toImage().pixelColor(80, 45), Qt::blue));
    // Frames of the old session no longer reach the view.
    first.deliver(bandedFrame(QSize(64, 36)));
    // A frame that must not arrive cannot be waited for, so the test allows a short fixed time and
    // then checks that the view is still blue.
    spinFor(10);
    EXPECT_TRUE(isColour(preview.grab().toImage().pixelColor(80, 45), Qt::blue));
    // A null session is accepted, and the view must go back to black instead of keeping the last
    // blue picture.
    preview.setSession(nullptr);
    EXPECT_TRUE(isColour(preview.grab().toImage().pixelColor(80, 45), Qt::black));
}

TEST(RecorderPermissionView, RowAndPopoverByPermissionState)
{
    struct Case {
        const char* state;
        bool allowed;
        bool checking;
        const char* detail; // none: no detail line
    };
    const Case cases[] = {
        {"required, never checked", false, false, nullptr},
        {"allowed by the quick query", true, false, nullptr},
        {"checking", false, true, nullptr},
        {"verified", true, false, "Access verified for this running copy of PierLane."},
        {"declined", false, false,
         "Screen Recording was declined. Enable this copy of PierLane in System Settings, then quit and reopen it "
         "if the system asks."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        Permission fixture;
        MemorySystemAppearance appearance;
        const QString state = QString::fromLatin1(c.state);
        // The state text is more than a trace label: it selects the steps for three of the rows,
        // so a row's text and these comparisons must change together. The refresh comes before the
        // view exists, so the view has to take its first state from the permission.
        if (state == QStringLiteral("allowed by the quick query")) {
            fixture.preflight = true;
            fixture.permission.refresh();
        }
        RecorderPermissionView view(fixture.permission, appearance, false);
        view.show();
        // The popover is opened before the verification starts, so the checks below also prove
        // that an open popover follows later changes.
        view.setShowingDetails(true);
        // Starts a verification for the checking, verified and declined rows. The checking row
        // never answers it, which holds the view in that state.
        if (c.checking || c.detail)
            fixture.permission.verify();
        if (state == QStringLiteral("verified"))
            fixture.answer(std::nullopt);
        if (state == QStringLiteral("declined"))
            fixture.answer(ScreenCaptureError{ScreenCaptureError::streamErrorDomain, ScreenCaptureError::userDeclinedCode});

        // The texts below are chosen by c.allowed, so a mismatch here stops the test instead of
        // causing a string of misleading failures.
        ASSERT_EQ(fixture.permission.allowed(), c.allowed);
        EXPECT_EQ(view.statusIcon()->symbol(), c.allowed ? QStringLiteral("checkmark.shield") : QStringLiteral("lock.shield"));
        EXPECT_EQ(view.statusLabel()->text(),
                  c.allowed ? QStringLiteral("Screen access available") : QStringLiteral("Screen access required"));
        EXPECT_EQ(view.manageButton()->text(), QStringLiteral("Manage"));
        EXPECT_EQ(view.popoverTitleLabel()->text(), QStringLiteral("Screen Recording permission"));
        EXPECT_EQ(view.explanationLabel()->text(),
                  QStringLiteral("The system may ask for access when finding sources. Capture begins only after the countdown."));
        EXPECT_EQ(view.verifyButton()->text(), c.checking ? QStringLiteral("Verifying\u2026") : QStringLiteral("Verify access"));
        // The button is off while a check is pending, so a second click cannot start another one.
        EXPECT_EQ(view.verifyButton()->isEnabled(), !c.checking);
        EXPECT_EQ(view.settingsButton()->text(), QStringLiteral("Open System Settings"));
        EXPECT_TRUE(view.settingsButton()->isEnabled());
        // isVisible() is true only if the ancestors are shown too, which is why the view and its
        // popover are opened first.
        EXPECT_EQ(view.detailLabel()->isVisible(), c.detail != nullptr);
        if (c.detail) {
            EXPECT_EQ(view.detailLabel()->text(), QString::fromLatin1(c.detail));
            // Wrapped in full above the 20-point margin: nothing is cut off.
            QLabel* detail = view.detailLabel();
            // For a wrapped label heightForWidth() is the height its lines need at that width;
            // anything less would cut off the last line.
            EXPECT_GE(detail->height(), detail->heightForWidth(detail->width()));
            EXPECT_EQ(detail->width(), 300 - 2 * 20);
            // QRect::bottom() is the last row inside the label, so a label that ends exactly at
            // the margin reports the popover's height minus 21.
            EXPECT_LE(detail->geometry().bottom(), view.popover()->height() - 20);
        }
        EXPECT_EQ(view.popover()->width(), 300);
    }
}

TEST(RecorderPermissionView, ButtonsCallVerifyAndOpenSettings)
{
    Permission fixture;
    MemorySystemAppearance appearance;
    RecorderPermissionView view(fixture.permission, appearance, false);
    view.show();
    view.manageButton()->click();
    // The remaining steps use the popover's buttons, so there is no point in going on if it did
    // not open.
    ASSERT_TRUE(view.showingDetails());

    view.verifyButton()->click();
    EXPECT_EQ(fixture.verifications, 1);
    EXPECT_TRUE(fixture.permission.checking());
    EXPECT_EQ(view.verifyButton()->text(), QStringLiteral("Verifying\u2026"));
    EXPECT_FALSE(view.verifyButton()->isEnabled());
    // No error means access is confirmed. The row must change from this answer alone, since the
    // test calls no refresh().
    fixture.answer(std::nullopt);
    EXPECT_EQ(view.verifyButton()->text(), QStringLiteral("Verify access"));
    EXPECT_TRUE(view.verifyButton()->isEnabled());
    EXPECT_EQ(view.statusLabel()->text(), QStringLiteral("Screen access available"));

    // This desktop has no settings pane to open: the permission's sentence
    // says so, and the popover shows it.
    view.settingsButton()->click();
    EXPECT_EQ(view.detailLabel()->text(), QStringLiteral("Nothing needs allowing here: X11 lets PierLane read the screen."));
    EXPECT_TRUE(view.detailLabel()->isVisible());
    EXPECT_TRUE(view.detailLabel()->textInteractionFlags() & Qt::TextSelectableByMouse);

    // "Manage" again closes the popover.
    view.manageButton()->click();
    EXPECT_FALSE(view.showingDetails());
}

TEST(RecorderPermissionView, DuringATakeManageOpensButBothActionsAreOff)
{
    Permission fixture;
    MemorySystemAppearance appearance;
    // The last argument starts the view with its actions disabled, the same state that
    // setActionsDisabled(false) ends below.
    RecorderPermissionView view(fixture.permission, appearance, true);
    view.show();
    view.manageButton()->click();
    EXPECT_TRUE(view.showingDetails());
    EXPECT_FALSE(view.verifyButton()->isEnabled());
    EXPECT_FALSE(view.settingsButton()->isEnabled());
    // QAbstractButton::click() does nothing on a disabled button. The untouched count and the
    // empty detail prove that neither operation ran: with the buttons on, the settings click
    // leaves a sentence in the detail.
    view.verifyButton()->click();
    view.settingsButton()->click();
    EXPECT_EQ(fixture.verifications, 0);
    EXPECT_TRUE(fixture.permission.detail().isEmpty());

    // The take ends: both come back.
    view.setActionsDisabled(false);
    EXPECT_TRUE(view.verifyButton()->isEnabled());
    EXPECT_TRUE(view.settingsButton()->isEnabled());
}

TEST(RecorderPermissionView, WithoutDetailThePopoverHoldsTitleExplanationAndTwoButtons)
{
    Permission fixture;
    MemorySystemAppearance appearance;
    RecorderPermissionView view(fixture.permission, appearance, false);
    view.show();
    view.setShowingDetails(true);
    int shown = 0;
    // Direct children alone are counted, so widgets nested inside a part do not change the number.
    // The four are the title, the explanation and the two buttons.
    for (QWidget* part : view.popover()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        shown += part->isVisible() ? 1 : 0;
    EXPECT_EQ(shown, 4);
    EXPECT_FALSE(view.detailLabel()->isVisible());
}

TEST(RecorderPermissionView, InTheDarkRecorderWindowThePopoverIsLegibleWithEitherDesktopPalette)
{
    for (const DesktopPalette& desktop : desktopPalettes()) {
        SCOPED_TRACE(desktop.name);
        const ApplicationPalette palette(desktop.palette);
        Permission fixture;
        MemorySystemAppearance system;
        // The recorder window is dark whatever the desktop's look.
        DarkSystemAppearance appearance(system);
        QWidget window;
        NotchToolWindow::configure(&window);
        // The window owns the view as its Qt parent. It is declared after the fixture and the
        // appearance, so the view is deleted while both still exist.
        auto* view = new RecorderPermissionView(fixture.permission, appearance, false, &window);
        window.show();
        view->setShowingDetails(true);
        const QImage picture = view->popover()->grab().toImage();
        for (QLabel* label : {view->popoverTitleLabel(), view->explanationLabel()}) {
            SCOPED_TRACE(label->text().toStdString());
            // The picture is of the popover alone, so the label's rectangle has to be mapped into
            // the popover's coordinates to be measured in the right place.
            const InkOnBackground drawn
                = inkOnBackground(picture, QRect(label->mapTo(view->popover(), QPoint()), label->size()));
            EXPECT_GE(drawn.contrast(), 4.5) << drawn.ink.name().toStdString() << " on "
                                             << drawn.background.name().toStdString();
        }
    }
}
