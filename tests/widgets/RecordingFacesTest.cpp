// The recording and file search faces drawn offscreen over a productivity
// service with an in-memory capture (files in a private Music folder): their
// texts and sizes as tables, the controls for each recording state reaching
// the service, the shared query, and the file search's dock hold.
#include "widgets/FileSearchWidget.h"
#include "widgets/RecordingWidget.h"
#include "widgets/WidgetView.h"
#include "widgets/AreaWidgetServices.h"

#include "dock/model/DockStore.h"
#include "dock/model/DockStoreTestFixture.h"
#include "platform/AppNotifications.h"
#include "platform/memory/MemoryAudioCapture.h"
#include "platform/memory/MemoryUserDefaults.h"
#include "support/TestEnvironment.h"
#include "widgets/kit/CircularControl.h"
#include "widgets/personal/ProductivityService.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace pierlane;
using pierlane::testsupport::waitUntil;

namespace {

// The members are destroyed in reverse order, so `tools` goes first, while the defaults, the music
// folder and the `opened` list it was given pointers or lambdas to still exist; keep it declared
// last. The lambdas capture `this`, so a rig must stay where it was built.
struct RecordingFacesRig {
    AppNotifications notifications;
    QTemporaryDir music;
    MemoryUserDefaults defaults;
    std::shared_ptr<MemoryAudioCapture> capture = std::make_shared<MemoryAudioCapture>();
    QList<QUrl> opened;
    std::unique_ptr<ProductivityService> tools;

    RecordingFacesRig()
    {
        ProductivityService::Environment environment;
        environment.audioCapture = capture;
        environment.musicFolder = [this] { return music.path(); };
        // Notes the address and reports success, so a test can count what the service tried to
        // open without anything being launched.
        environment.openUrl = [this](const QUrl& url) {
            opened.append(url);
            return true;
        };
        tools = std::make_unique<ProductivityService>(false, &defaults, environment);
        tools->setMetersVisible(true);
    }
};

// Returns at the first pixel with any alpha. A wholly transparent image gives false, and so does a
// null one, whose height of 0 skips the loop.
bool recordingFaceHasInk(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                return true;
    return false;
}

} // namespace

TEST(RecordingFace, StateLabels)
{
    // The flags decide before the time does: paused wins over recording, and the time counts only
    // while idle. There a positive time such as 4.2 means a finished take, while 0 and -1 both
    // read "Ready".
    const struct {
        bool recording;
        bool paused;
        double time;
        const char* label;
    } cases[] = {{true, false, 0, "Recording"}, {true, false, 12, "Recording"}, {true, true, 3, "Paused"},
                 {false, false, 4.2, "Last take"}, {false, false, 0, "Ready"}, {false, false, -1, "Ready"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(RecordingWidget::stateLabel(c.recording, c.paused, c.time), QString::fromLatin1(c.label));
    }
}

TEST(RecordingFace, TimeAndMeterTexts)
{
    // Seconds are cut, not rounded, so 9.99 stays "0:09". Minutes never turn into hours: 75 * 60 +
    // 3 = 4503 seconds reads "75:03". Negative times clamp to zero.
    const struct {
        double seconds;
        const char* text;
    } times[] = {{0, "0:00"}, {9.99, "0:09"}, {61, "1:01"}, {75 * 60 + 3, "75:03"}, {-4, "0:00"}};
    for (const auto& c : times)
        EXPECT_EQ(RecordingWidget::timeText(c.seconds), QString::fromLatin1(c.text)) << c.seconds;

    // The text follows the later sample, 0.631, and not the 0.05 before it. An empty list counts
    // as 0 and samples are held within 0 to 1, so 1.7 gives 100 percent. An inactive meter has no
    // text at all, whatever its samples.
    const struct {
        QList<double> levels;
        bool active;
        const char* text;
    } meters[] = {{{0.05, 0.631}, true, "63 percent"}, {{}, true, "0 percent"}, {{1.7}, true, "100 percent"},
                  {{-0.2}, true, "0 percent"}, {{0.631}, false, ""}};
    for (const auto& c : meters)
        EXPECT_EQ(RecordingWidget::meterValueText(c.levels, c.active), QString::fromLatin1(c.text)) << c.text;

    // A message replaces the folder hint entirely; the hint is what remains when there is none.
    EXPECT_EQ(RecordingWidget::helpText(std::nullopt), QStringLiteral("Recordings save to Music/PierLane Recordings"));
    EXPECT_EQ(RecordingWidget::helpText(QStringLiteral("Microphone could not start")),
              QStringLiteral("Microphone could not start"));
}

TEST(RecordingFace, SizesByHeight)
{
    // Each threshold is tested from both sides. At 44 only the first number changes, from 0 to 3;
    // at 70 the other three grow together. The last one is the control size that the 80-point face
    // below shows as 30.
    const struct {
        double height;
        RecordingWidget::Layout layout;
    } cases[] = {{43, {0, 17, 22, 26}}, {44, {3, 17, 22, 26}}, {69, {3, 17, 22, 26}}, {70, {3, 23, 34, 30}}};
    for (const auto& c : cases)
        EXPECT_EQ(RecordingWidget::layout(c.height), c.layout) << c.height;
}

TEST(RecordingLevelStrip, BarsFollowTheNewestSamples)
{
    // One bar for every full 4 points of width, held between 1 and 20: 79 / 4 gives 19, 80 gives
    // 20, and 400 stays at 20. A width of 0 still yields one bar, so later divisions by the count
    // are never by zero.
    const struct {
        double width;
        int bars;
    } counts[] = {{0, 1}, {3, 1}, {4, 1}, {8, 2}, {79, 19}, {80, 20}, {400, 20}};
    for (const auto& c : counts)
        EXPECT_EQ(RecordingLevelStrip::barCount(c.width), c.bars) << c.width;
    // Twenty bars leave 19 gaps of 2 points, so each bar gets (80 - 38) / 20 = 2.1.
    EXPECT_NEAR(RecordingLevelStrip::barWidth(80, 20), 2.1, 1e-9);

    // Not capturing: flat 2-point bars whatever the samples.
    EXPECT_EQ(RecordingLevelStrip::barHeights({1, 1, 1}, false, 12, 34), QList<double>(3, 2.0));
    // Capturing, 3 bars over 5 samples: the last three, newest trailing;
    // 34 tall leaves 28 for a full sample, the floor sample gives 2.
    EXPECT_EQ(RecordingLevelStrip::barHeights({0.9, 0.9, 0.05, 0.5, 1.0}, true, 12, 34),
              (QList<double>{2.0, 14.0, 28.0}));
    // Fewer samples than bars: the missing ones count 0; out-of-range samples clamp.
    EXPECT_EQ(RecordingLevelStrip::barHeights({2.0, -1.0}, true, 16, 22), (QList<double>{16.0, 2.0, 2.0, 2.0}));
}

TEST(RecordingFace, ControlsFollowTheRecordingAndReachTheService)
{
    // Walks one face through idle, recording, paused and stopped. The face offers different
    // controls in each state, so the control pointers are asked for again after every click and
    // never kept across one.
    RecordingFacesRig rig;
    RecordingWidget face(*rig.tools, 220, 80);
    face.show();
    ASSERT_NE(face.recordControl(), nullptr);
    EXPECT_EQ(face.pauseControl(), nullptr);
    EXPECT_EQ(face.recordControl()->label(), QStringLiteral("Record audio"));
    EXPECT_EQ(face.recordControl()->controlSize(), 30);
    EXPECT_EQ(face.stateColumn()->accessibleName(), QStringLiteral("Ready"));
    EXPECT_EQ(face.levelStrip()->accessibleName(), QStringLiteral("Microphone meter inactive"));
    EXPECT_EQ(face.toolTip(), QStringLiteral("Recordings save to Music/PierLane Recordings"));
    EXPECT_TRUE(recordingFaceHasInk(face.grab().toImage()));

    // Set before the click, so that a reading taken right after the start already carries them.
    // The time of 65 seconds shows below as "1:05" and the power of -6 as "63 percent".
    rig.capture->behaviour().power = -6;
    rig.capture->behaviour().time = 65;
    QTest::mouseClick(face.recordControl(), Qt::LeftButton);
    // Starting is waited for because it need not be finished when the click returns. Pausing and
    // stopping further down are checked straight after their clicks, so they must take effect at
    // once.
    ASSERT_TRUE(waitUntil([&] { return rig.tools->recording(); }));
    // These two assert rather than expect, since the lines after them dereference both pointers.
    ASSERT_NE(face.pauseControl(), nullptr);
    ASSERT_NE(face.stopControl(), nullptr);
    EXPECT_EQ(face.recordControl(), nullptr);
    EXPECT_EQ(face.pauseControl()->label(), QStringLiteral("Pause recording"));
    EXPECT_EQ(face.stopControl()->label(), QStringLiteral("Stop and save recording"));
    EXPECT_EQ(face.stateColumn()->accessibleName(), QStringLiteral("Recording"));
    EXPECT_EQ(face.stateColumn()->accessibleDescription(), QStringLiteral("1:05"));
    EXPECT_EQ(face.levelStrip()->accessibleName(), QStringLiteral("Microphone level"));
    EXPECT_EQ(face.levelStrip()->accessibleDescription(), QStringLiteral("63 percent"));
    EXPECT_TRUE(face.levelStrip()->capturing());
    EXPECT_TRUE(face.animatesMeter());

    QTest::mouseClick(face.pauseControl(), Qt::LeftButton);
    EXPECT_TRUE(rig.tools->recordingPaused());
    ASSERT_NE(face.pauseControl(), nullptr);
    EXPECT_EQ(face.pauseControl()->label(), QStringLiteral("Resume recording"));
    EXPECT_EQ(face.pauseControl()->symbol(), QStringLiteral("play.fill"));
    EXPECT_EQ(face.stateColumn()->accessibleName(), QStringLiteral("Paused"));
    // A paused take is still a recording to the service, yet the strip must stop capturing and the
    // meter must stop easing.
    EXPECT_FALSE(face.levelStrip()->capturing());
    EXPECT_FALSE(face.animatesMeter());

    // Stops directly from the paused state, without resuming first.
    QTest::mouseClick(face.stopControl(), Qt::LeftButton);
    EXPECT_FALSE(rig.tools->recording());
    ASSERT_NE(face.recordControl(), nullptr);
    // With both flags off, the label now depends on the time alone, and the take left a positive
    // one.
    EXPECT_EQ(face.stateColumn()->accessibleName(), QStringLiteral("Last take"));
    // The service's message has taken the place of the folder hint. Only its beginning is
    // compared.
    EXPECT_TRUE(face.toolTip().startsWith(QStringLiteral("Saved Recording-"))) << face.toolTip().toStdString();
}

TEST(RecordingFace, MeterEasesOnlyOnLiveFacesWithoutReduceMotion)
{
    // Each row after the first turns a single flag away from the live case, so a failing row names
    // the flag that was ignored.
    const struct {
        const char* name;
        bool live;
        bool snapshot;
        bool reduceMotion;
        bool animates;
    } cases[] = {{"live", true, false, false, true},
                 {"not live", false, false, false, false},
                 {"snapshot", true, true, false, false},
                 {"reduce motion", true, false, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new rig for each row keeps one row's recording out of the next. The face is declared
        // after the rig and so is destroyed before the service it refers to.
        RecordingFacesRig rig;
        RecordingWidget face(*rig.tools, 160, 60);
        WidgetEnvironment environment;
        environment.widgetLive = c.live;
        environment.widgetSnapshot = c.snapshot;
        environment.reduceMotion = c.reduceMotion;
        face.setEnvironment(environment);
        EXPECT_FALSE(face.animatesMeter()); // idle: never
        // Started on the service and not through a click, so the face has to follow a recording it
        // did not begin itself.
        rig.tools->startRecording();
        ASSERT_TRUE(waitUntil([&] { return rig.tools->recording(); }));
        EXPECT_EQ(face.animatesMeter(), c.animates);
        // The buttons stay usable in snapshots and previews.
        EXPECT_TRUE(face.stopControl()->isEnabled());
        rig.tools->stopRecording();
    }
}

TEST(FileSearchFace, FieldEditsTheSharedQueryAndSubmitsSearch)
{
    RecordingFacesRig rig;
    // Both faces share one service, which holds the query. The `false` asks for a live face rather
    // than a snapshot, and the empty last argument leaves out the dock hold callback.
    FileSearchWidget first(*rig.tools, rig.notifications, 200, 60, false, {});
    FileSearchWidget second(*rig.tools, rig.notifications, 200, 60, false, {});
    ASSERT_NE(first.field(), nullptr);
    EXPECT_EQ(first.field()->placeholderText(), QStringLiteral("Find files…"));
    EXPECT_EQ(first.field()->accessibleName(), QStringLiteral("Find files by name"));
    EXPECT_EQ(first.arrowControl()->label(), QStringLiteral("Search in the file manager"));

    // Return in the empty field: the home folder opens.
    QTest::keyClick(first.field(), Qt::Key_Return);
    // This one entry is also the baseline for the check below that a search with text opens
    // nothing.
    ASSERT_EQ(rig.opened.size(), 1);

    QTest::keyClicks(first.field(), QStringLiteral("invoice"));
    EXPECT_EQ(rig.tools->fileQuery(), QStringLiteral("invoice"));
    EXPECT_EQ(second.field()->text(), QStringLiteral("invoice"));
    QTest::keyClick(first.field(), Qt::Key_Return);
    EXPECT_EQ(rig.tools->status(), QStringLiteral("File search is not available on this system"));
    // Submitting neither clears the field nor opens anything more.
    EXPECT_EQ(first.field()->text(), QStringLiteral("invoice"));
    EXPECT_EQ(rig.opened.size(), 1);

    // Clears the message left by the first face; otherwise the last check would pass even if the
    // arrow did nothing. The second face submits text that was only ever typed into the first.
    rig.tools->setStatus(std::nullopt);
    QTest::mouseClick(second.arrowControl(), Qt::LeftButton);
    EXPECT_EQ(rig.tools->status(), QStringLiteral("File search is not available on this system"));
}

TEST(FileSearchFace, ArrowSizeAndSnapshot)
{
    // The arrow grows at 70, the same height at which the recording face's controls go from 26 to
    // 30.
    EXPECT_EQ(FileSearchWidget::arrowSize(69), 26);
    EXPECT_EQ(FileSearchWidget::arrowSize(70), 30);
    RecordingFacesRig rig;
    // The `true` makes it a snapshot, one point below the threshold. It must have no line edit at
    // all, which the child search confirms beyond the null accessor.
    FileSearchWidget snapshot(*rig.tools, rig.notifications, 200, 69, true, {});
    EXPECT_EQ(snapshot.field(), nullptr);
    EXPECT_EQ(snapshot.findChild<QLineEdit*>(), nullptr);
    ASSERT_NE(snapshot.arrowControl(), nullptr);
    EXPECT_EQ(snapshot.arrowControl()->controlSize(), 26);
    EXPECT_TRUE(recordingFaceHasInk(snapshot.grab().toImage()));
}

TEST(FileSearchFace, FocusHoldsTheDockUntilFocusGoesOrASpaceChanges)
{
    RecordingFacesRig rig;
    // Logs each call of the hold callback in order. It is declared before `window`, so it outlives
    // the face whose callback refers to it.
    QList<std::pair<QUuid, bool>> holds;
    QWidget window;
    auto* face = new FileSearchWidget(*rig.tools, rig.notifications, 200, 60, false,
                                      [&holds](const QUuid& id, bool active) { holds.append({id, active}); }, &window);
    auto* elsewhere = new QLineEdit(&window);
    elsewhere->move(0, 100);
    window.show();
    QApplication::setActiveWindow(&window);
    // Qt gives a field the keyboard focus only in an active window, so every focus check below
    // depends on this wait.
    ASSERT_TRUE(waitUntil([&] { return window.isActiveWindow(); }));

    face->field()->setFocus();
    ASSERT_TRUE(waitUntil([&] { return face->focused(); }));
    // Gaining the focus must report exactly one hold. Its release has to carry the same id, which
    // the checks after it compare.
    ASSERT_EQ(holds.size(), 1);
    EXPECT_EQ(holds.last(), std::make_pair(face->interaction(), true));
    elsewhere->setFocus();
    ASSERT_TRUE(waitUntil([&] { return !face->focused(); }));
    EXPECT_EQ(holds.last(), std::make_pair(face->interaction(), false));

    face->field()->setFocus();
    ASSERT_TRUE(waitUntil([&] { return face->focused(); }));
    // The release happens while the notification is being posted, so nothing is waited for. The
    // field itself must lose the keyboard focus too, not just the hold.
    rig.notifications.post(NotificationName::spaceTransition);
    EXPECT_FALSE(face->focused());
    EXPECT_FALSE(face->field()->hasFocus());
    EXPECT_EQ(holds.last(), std::make_pair(face->interaction(), false));

    // Escape leaves the field and lets the dock go.
    face->field()->setFocus();
    // Without this wait Escape could arrive before any hold, and the checks after it would pass on
    // the previous release.
    ASSERT_TRUE(waitUntil([&] { return face->focused(); }));
    QTest::keyClick(face->field(), Qt::Key_Escape);
    EXPECT_FALSE(face->field()->hasFocus());
    EXPECT_FALSE(face->focused());
    EXPECT_EQ(holds.last(), std::make_pair(face->interaction(), false));

    // Removing the face while it holds releases the hold.
    face->field()->setFocus();
    ASSERT_TRUE(waitUntil([&] { return face->focused(); }));
    // Copied now because the face is gone by the time the log is read. Deleting it also takes it
    // out of the window's children, so the window does not delete it again.
    const QUuid id = face->interaction();
    delete face;
    EXPECT_EQ(holds.last(), std::make_pair(id, false));
}

class RecordingFacesFrameTest : public testsupport::DockStoreFixture {};

TEST_F(RecordingFacesFrameTest, FrameBuildsBothFacesOverTheStoresService)
{
    // The store comes first so that it outlives the live services and the views, which all refer
    // to it.
    auto store = makeStore();
    DockLiveServices live(*store);
    const struct {
        WidgetKind kind;
        const char* face;
    } cases[] = {{WidgetKind::recording, "RecordingWidget"}, {WidgetKind::fileSearch, "FileSearchWidget"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.face);
        DockWidget widget = DockWidget::create(c.kind);
        WidgetView view(*store, withSessionServices(*store, withLiveServices(live)), widget, defaultWidth(c.kind));
        // The search goes by object name, which Qt keeps apart from the class name; the class,
        // with its namespace, is checked separately below.
        QWidget* face = view.findChild<QWidget*>(QString::fromLatin1(c.face));
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->metaObject()->className(), QByteArray("pierlane::") + c.face);
        // The frame keeps padding of its own, so the face is narrower than
        // the widget; every control still lies whole inside the face.
        view.show();
        ASSERT_LT(face->width(), defaultWidth(c.kind));
        // Only direct children are compared, because a child's geometry is in its parent's
        // coordinates. Deeper ones would be measured against the wrong origin.
        for (QWidget* child : face->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            // Leaves out controls hidden within the face, whose geometry need not fit.
            if (child->isVisibleTo(face)) {
                SCOPED_TRACE(child->metaObject()->className());
                EXPECT_TRUE(face->rect().contains(child->geometry()))
                    << child->geometry().x() << "+" << child->geometry().width() << " in " << face->width();
            }
        }
    }
    // The file search field's hold reaches the store.
    DockWidget search = DockWidget::create(WidgetKind::fileSearch);
    WidgetView view(*store, withSessionServices(*store, withLiveServices(live)), search, defaultWidth(WidgetKind::fileSearch));
    view.show();
    QApplication::setActiveWindow(&view);
    auto* face = view.findChild<FileSearchWidget*>();
    ASSERT_NE(face, nullptr);
    ASSERT_TRUE(waitUntil([&] { return view.isActiveWindow(); }));
    face->field()->setFocus();
    ASSERT_TRUE(waitUntil([&] { return face->focused(); }));
    // No callback is passed by the test here: the view itself has to connect the field's hold to
    // the store.
    EXPECT_TRUE(store->hasDockInteraction());
    notifications.post(NotificationName::spaceTransition);
    EXPECT_FALSE(store->hasDockInteraction());
}
