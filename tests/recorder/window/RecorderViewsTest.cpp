/*
 * Checks the recorder window's capture controls, header actions and main view as bare widgets,
 * with no window around them. A small struct owns the harness and an editor and lends the widgets
 * pointers to both, so a test can click a widget and read the session or options back, or change
 * those and read the widget. Some tests put the session straight into a phase, while others run a
 * whole take through the harness. Listing sources, loading a take and running a camera finish
 * later, so the tests wait for them. The struct is declared before the widgets, so it outlives
 * them.
 */
#include "RecorderWindowHarness.h"

#include "platform/memory/MemoryCameraCapture.h"
#include "platform/memory/MemoryCaptureDevices.h"
#include "platform/memory/MemoryMediaFileEncoder.h"
#include "recorder/capture/RecordingCameraCapture.h"
#include "recorder/editing/VideoEditModel.h"
#include "recorder/window/RecorderCaptureControls.h"
#include "recorder/window/RecorderHeaderActions.h"
#include "recorder/window/RecorderView.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace pierlane {
namespace {

using testsupport::RecorderWindowHarness;
using testsupport::waitUntil;

// findChild matches the type as well as the name, so null means either that no child has the name
// or that it is of another class. Asking for a base class such as QAbstractButton finds any kind
// of button.
template <class T>
T* child(QWidget& parent, const char* name)
{
    return parent.findChild<T*>(QString::fromLatin1(name));
}

// The views of one window over the harness's session, without the window.
struct Views {
    // Declared before the editor, whose services point into it. Members are destroyed in reverse
    // order, so the editor goes first and never outlives the reader and the time stretcher it was
    // given.
    RecorderWindowHarness h{false};
    VideoEditModel editor{[this] {
        VideoEditModel::Services services;
        services.reader = &h.reader;
        services.timeStretch = &h.stretch;
        return services;
    }()};
    int floatingAsked = 0;
    // Builds a new set of borrowed pointers on each call. Device lists and the camera are left
    // unset, and a test that needs them fills them in on its own copy.
    RecorderWindowServices services()
    {
        RecorderWindowServices views;
        views.session = h.session.get();
        views.options = &h.options;
        views.editor = &editor;
        // Only counts the requests, so a test can tell that a button asked for the floating
        // controls without a panel being opened. It holds this struct's address, so the struct has
        // to stay in place while a widget uses it.
        views.showFloatingControls = [this] { ++floatingAsked; };
        return views;
    }
};

TEST(RecorderCaptureControls, TheSummaryNamesTheInputsThatAreOn)
{
    struct Case {
        bool systemAudio, microphone, camera;
        const char* summary;
    };
    // The inputs are joined in a fixed order: system audio, microphone, camera. The remark about
    // missing sound appears only when all three are off; with the camera alone, the second row, it
    // is dropped.
    const Case cases[] = {
        {false, false, false, "Video only \u00B7 No microphone or system audio"},
        {false, false, true, "Video + camera overlay"},
        {false, true, true, "Video + microphone + camera overlay"},
        {true, false, false, "Video + system audio"},
        {true, true, true, "Video + system audio + microphone + camera overlay"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.summary);
        EXPECT_EQ(RecorderCaptureControls::avSummary(c.systemAudio, c.microphone, c.camera), QString::fromUtf8(c.summary));
    }
}

TEST(RecorderCaptureControls, TheScopeNoteSaysWhatATakeLeavesOut)
{
    // The first argument decides by itself: when it is true, the second makes no difference. Only
    // when it is false does the second choose between overlays left out and overlays included.
    EXPECT_EQ(RecorderCaptureControls::captureScopeNote(true, true), QStringLiteral("Only the selected app window is captured."));
    EXPECT_EQ(RecorderCaptureControls::captureScopeNote(true, false), QStringLiteral("Only the selected app window is captured."));
    EXPECT_EQ(RecorderCaptureControls::captureScopeNote(false, true),
              QStringLiteral("PierLane windows and floating controls are excluded from capture."));
    EXPECT_EQ(RecorderCaptureControls::captureScopeNote(false, false),
              QStringLiteral("PierLane overlays are included. Floating controls hide before capture starts."));
}

TEST(RecorderCaptureControls, TheTogglesWriteTheSessionAndTheOptions)
{
    Views v;
    RecorderCaptureControls controls(v.services(), {});
    // The checkboxes sit in the options section, so it is opened before the controls are shown and
    // clicked.
    controls.setShowingOptions(true);
    controls.show();
    struct Case {
        // Reads the stored value and not the checkbox, so a box that changes its tick without
        // writing anything fails the test.
        const char* name;
        std::function<bool()> read;
    };
    // The first two rows live in the session and the others in the options. drawPointer has to
    // come before showPointer: turning the pointer off disables the drawing box, and a click on it
    // would then do nothing.
    const Case cases[] = {
        {"recorder.capture.drawPointer", [&] { return v.h.session->drawsCursorInEditor(); }},
        {"recorder.capture.showPointer", [&] { return v.h.session->showsCursor(); }},
        {"recorder.capture.hideNotch", [&] { return v.h.options.hideNotch(); }},
        {"recorder.capture.followMouse", [&] { return v.h.options.followMouse(); }},
        {"recorder.capture.autoZoom", [&] { return v.h.options.autoZoom(); }},
        {"recorder.capture.systemAudio", [&] { return v.h.options.systemAudio(); }},
        {"recorder.capture.microphone", [&] { return v.h.options.microphone(); }},
        {"recorder.capture.camera", [&] { return v.h.options.camera(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* box = child<QCheckBox>(controls, c.name);
        ASSERT_NE(box, nullptr);
        // The starting value is read, not assumed, because the defaults differ: hiding the notch
        // starts on, and system audio starts off. Each click has to turn the value into its
        // opposite.
        const bool before = c.read();
        EXPECT_EQ(box->isChecked(), before);
        // A checkbox takes clicks only on its indicator and label. Clicking 4 pixels from the left
        // edge hits the indicator even when the layout has stretched the box far beyond its text.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
        EXPECT_EQ(c.read(), !before);
        EXPECT_EQ(box->isChecked(), !before);
    }
    // The options as stored: the writes went through RecordingOptions.
    EXPECT_EQ(v.h.defaults.value(RecordingOptions::systemAudioKey).toBool(), true);
    EXPECT_EQ(v.h.defaults.value(RecordingOptions::hideNotchKey).toBool(), false);
    // All three inputs were off and have each been clicked once, so the summary now has to name
    // every one of them.
    EXPECT_EQ(child<QLabel>(controls, "recorder.capture.summary")->text(),
              QStringLiteral("Video + system audio + microphone + camera overlay"));
}

TEST(RecorderCaptureControls, TurningThePointerOffDisablesDrawingItAndKeepsItsValue)
{
    Views v;
    v.h.session->setDrawsCursorInEditor(true);
    RecorderCaptureControls controls(v.services(), {});
    controls.setShowingOptions(true);
    auto* draw = child<QCheckBox>(controls, "recorder.capture.drawPointer");
    // isEnabled() does not depend on the widget being visible, so this test never shows the
    // controls.
    EXPECT_TRUE(draw->isEnabled());
    // Changed in the session and not by a click, so the box has to follow a change that comes from
    // elsewhere.
    v.h.session->setShowsCursor(false);
    EXPECT_FALSE(draw->isEnabled());
    // Disabling must not clear the choice: the tick and the session's value both stay, ready for
    // when the pointer is turned on again.
    EXPECT_TRUE(draw->isChecked());
    EXPECT_TRUE(v.h.session->drawsCursorInEditor());
}

TEST(RecorderCaptureControls, FindingSourcesThenPickingAType)
{
    Views v;
    // Two displays and one window, so the picker's filter by type shows in the count and the first
    // source of a type can be told from a later one.
    v.h.sources = {
        {RecordingSource::Kind::display(1), QStringLiteral("Display 1 · 1920 × 1080")},
        {RecordingSource::Kind::display(2), QStringLiteral("Display 2 · 1280 × 720")},
        {RecordingSource::Kind::window(77), QStringLiteral("Editor — Notes")},
    };
    RecorderCaptureControls controls(v.services(), {});
    controls.show();
    auto* find = child<QPushButton>(controls, "recorder.capture.find");
    auto* source = child<QComboBox>(controls, "recorder.capture.source");
    auto* record = child<QAbstractButton>(controls, "recorder.capture.record");
    EXPECT_TRUE(find->isVisible());
    // The button shows "Find displays & windows" (its "&&" is one ampersand).
    EXPECT_EQ(find->text(), QStringLiteral("Find displays && windows"));
    EXPECT_FALSE(source->isVisible());
    // No source has been listed yet, so there is nothing selected to record.
    EXPECT_FALSE(record->isEnabled());

    QTest::mouseClick(find, Qt::LeftButton);
    // Read right after the click, while the search is still running. The button is off during that
    // time, so a second click cannot start another search.
    EXPECT_EQ(find->text(), QStringLiteral("Finding sources\u2026"));
    EXPECT_FALSE(find->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return !v.h.session->loadingSources(); }));
    EXPECT_FALSE(find->isVisible());
    ASSERT_TRUE(source->isVisible());
    // Displays listed; the session selected the first.
    ASSERT_EQ(source->count(), 3);
    EXPECT_EQ(source->itemText(0), QStringLiteral("Choose a source"));
    EXPECT_EQ(source->itemText(1), QStringLiteral("Display 1 · 1920 × 1080"));
    EXPECT_EQ(source->currentIndex(), 1);
    EXPECT_TRUE(record->isEnabled());

    // Choosing the second display writes the session's selection.
    source->setCurrentIndex(2);
    // setCurrentIndex() does not emit activated, which Qt keeps for a choice made by the user, so
    // the test emits it by hand.
    emit source->activated(2);
    EXPECT_EQ(v.h.session->selectedSource(), RecordingSource::Kind::display(2));
    // "Choose a source" clears it; the type stays.
    emit source->activated(0);
    EXPECT_EQ(v.h.session->selectedSource(), std::nullopt);
    EXPECT_FALSE(controls.captureWindow());
    EXPECT_FALSE(record->isEnabled());

    // The Window type selects the first window; back to Display, the first display.
    QTest::mouseClick(child<QPushButton>(controls, "recorder.capture.type.window"), Qt::LeftButton);
    EXPECT_TRUE(controls.captureWindow());
    // Changing the type selects a source even though the selection had just been cleared.
    EXPECT_EQ(v.h.session->selectedSource(), RecordingSource::Kind::window(77));
    EXPECT_EQ(source->itemText(1), QStringLiteral("Editor — Notes"));
    QTest::mouseClick(child<QPushButton>(controls, "recorder.capture.type.display"), Qt::LeftButton);
    // It is display 1 again and not display 2, which was chosen earlier: the choice made under a
    // type is not remembered when the type changes.
    EXPECT_EQ(v.h.session->selectedSource(), RecordingSource::Kind::display(1));

    // A window chosen from outside turns the type to Window.
    v.h.session->setSelectedSource(RecordingSource::Kind::window(77));
    // The type follows the selection here, the reverse of the clicks above, where the selection
    // followed the type.
    EXPECT_TRUE(controls.captureWindow());
    EXPECT_TRUE(child<QPushButton>(controls, "recorder.capture.type.window")->isChecked());
}

TEST(RecorderCaptureControls, ATypeWithoutSourcesOffersNoneAndCannotRecord)
{
    Views v;
    RecorderCaptureControls controls(v.services(), {});
    controls.show();
    v.h.session->refreshSources();
    ASSERT_TRUE(waitUntil([&] { return !v.h.session->loadingSources(); }));
    // The harness's default list has a source to record but no window in it, so the Window type is
    // the one that comes up empty.
    controls.setCaptureWindow(true);
    auto* source = child<QComboBox>(controls, "recorder.capture.source");
    EXPECT_EQ(source->itemText(0), QStringLiteral("No available sources"));
    // A single entry that takes the place of "Choose a source", so there is nothing to pick.
    EXPECT_EQ(source->count(), 1);
    // The display selected by the refresh does not survive the change to a type without sources;
    // otherwise Record would start a take of something the picker does not show.
    EXPECT_EQ(v.h.session->selectedSource(), std::nullopt);
    EXPECT_FALSE(child<QAbstractButton>(controls, "recorder.capture.record")->isEnabled());
}

TEST(RecorderCaptureControls, ABusyEditorOrATakeBlocksRecordingButNotTheFloatingControls)
{
    Views v;
    bool editorBusy = true;
    // The controls ask this function whether the editor is busy. It reads the local flag by
    // reference, so the test can change the answer later.
    RecorderCaptureControls controls(v.services(), [&] { return editorBusy; });
    controls.show();
    v.h.session->refreshSources();
    ASSERT_TRUE(waitUntil([&] { return !v.h.session->loadingSources(); }));
    auto* record = child<QAbstractButton>(controls, "recorder.capture.record");
    EXPECT_FALSE(record->isEnabled());
    editorBusy = false;
    // A plain flag announces nothing when it changes, so the controls have to be told to ask
    // again.
    controls.refresh();
    EXPECT_TRUE(record->isEnabled());

    ASSERT_TRUE(v.h.startTake(true));
    EXPECT_FALSE(record->isEnabled());
    // During a take everything that could change what is captured is locked: the source list, the
    // picker, the type and the options, the last through the one widget that holds them.
    EXPECT_FALSE(child<QAbstractButton>(controls, "recorder.capture.refresh")->isEnabled());
    EXPECT_FALSE(child<QComboBox>(controls, "recorder.capture.source")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(controls, "recorder.capture.type.window")->isEnabled());
    EXPECT_FALSE(child<QWidget>(controls, "recorder.capture.optionsContent")->isEnabled());
    auto* floating = child<QAbstractButton>(controls, "recorder.capture.floating");
    // The floating controls stay within reach because they are a way to stop the running take.
    EXPECT_TRUE(floating->isEnabled());
    QTest::mouseClick(floating, Qt::LeftButton);
    EXPECT_EQ(v.floatingAsked, 1);
    ASSERT_TRUE(v.h.finishTake());
}

TEST(RecorderCaptureControls, AnEditorThatStartsLoadingBlocksRecordingAtOnce)
{
    Views v;
    VideoEditModel* editor = &v.editor;
    // Same question as in the test before, but answered by the real model. That model reports its
    // own changes, so refresh() is never called here.
    RecorderCaptureControls controls(v.services(), [editor] { return editor->isBusy(); });
    controls.show();
    v.h.session->refreshSources();
    ASSERT_TRUE(waitUntil([&] { return !v.h.session->loadingSources(); }));
    auto* record = child<QAbstractButton>(controls, "recorder.capture.record");
    EXPECT_TRUE(record->isEnabled());
    const QUrl take = v.h.takeURL(QStringLiteral("Open.mp4"));
    // The reader is given the take's content under this path, and an empty file is then created on
    // disk at the same place, so the path exists for both.
    v.h.reader.addFile(take.toLocalFile(), test::VideoEditModelFixture::fileOf(test::VideoEditTake{}));
    QFile placeholder(take.toLocalFile());
    ASSERT_TRUE(placeholder.open(QIODevice::WriteOnly));
    placeholder.close();
    v.editor.load(take);
    ASSERT_TRUE(v.editor.loading());
    // No events have run since load(), so the button is off before a click could start a take over
    // the file being opened.
    EXPECT_FALSE(record->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return !v.editor.loading(); }));
    EXPECT_TRUE(record->isEnabled());
}

TEST(RecorderCaptureControls, TheDevicePickersListTheDevicesAndWriteTheChoice)
{
    Views v;
    RecorderWindowServices services = v.services();
    // The lists are functions and not fixed values, so the controls can ask again whenever they
    // redraw.
    services.microphones = [] {
        return QList<CaptureDevice>{{QStringLiteral("mic-a"), QStringLiteral("Desk mic")},
                                    {QStringLiteral("mic-b"), QStringLiteral("Headset")}};
    };
    services.cameras = [] { return QList<CaptureDevice>{{QStringLiteral("/dev/video0"), QStringLiteral("Webcam")}}; };
    RecorderCaptureControls controls(services, {});
    controls.setShowingOptions(true);
    controls.show();
    auto* microphone = child<QComboBox>(controls, "recorder.capture.microphoneDevice");
    auto* camera = child<QComboBox>(controls, "recorder.capture.cameraDevice");
    // The options section is open, yet both pickers and the preview stay hidden until their own
    // option is turned on.
    EXPECT_FALSE(microphone->isVisible());
    EXPECT_FALSE(camera->isVisible());
    EXPECT_FALSE(child<QWidget>(controls, "recorder.capture.cameraPreview")->isVisible());

    v.h.options.setMicrophone(true);
    ASSERT_TRUE(microphone->isVisible());
    // The two microphones come after "System default", so row 2 is the second device, "Headset".
    ASSERT_EQ(microphone->count(), 3);
    EXPECT_EQ(microphone->itemText(0), QStringLiteral("System default"));
    EXPECT_EQ(microphone->itemText(1), QStringLiteral("Desk mic"));
    EXPECT_EQ(microphone->itemText(2), QStringLiteral("Headset"));
    EXPECT_EQ(microphone->currentIndex(), 0);
    microphone->setCurrentIndex(2);
    emit microphone->activated(2);
    EXPECT_EQ(v.h.options.microphoneDeviceID(), QStringLiteral("mic-b"));
    EXPECT_EQ(microphone->currentIndex(), 2);
    emit microphone->activated(0);
    // Row 0 stores no identifier at all, not the identifier of whichever device is the default at
    // that moment.
    EXPECT_EQ(v.h.options.microphoneDeviceID(), std::nullopt);

    v.h.options.setCamera(true);
    ASSERT_TRUE(camera->isVisible());
    EXPECT_TRUE(child<QWidget>(controls, "recorder.capture.cameraPreview")->isVisible());
    // 160 by 90 is a 16:9 picture.
    EXPECT_EQ(child<QWidget>(controls, "recorder.capture.cameraPreview")->size(), QSize(160, 90));
    ASSERT_EQ(camera->count(), 2);
    emit camera->activated(1);
    EXPECT_EQ(v.h.options.cameraDeviceID(), QStringLiteral("/dev/video0"));
}

TEST(RecorderCaptureControls, WithNothingConnectedADevicePickerSaysSoInsteadOfOfferingADefault)
{
    struct Case {
        const char* name;
        bool camera;
        QList<CaptureDevice> connected;
        QStringList entries;
        bool enabled;
    };
    const Case cases[] = {
        {"no camera", true, {}, {QStringLiteral("No camera is available.")}, false},
        {"one camera", true, {{QStringLiteral("/dev/video0"), QStringLiteral("Webcam")}},
         {QStringLiteral("System default"), QStringLiteral("Webcam")}, true},
        {"no microphone", false, {}, {QStringLiteral("No microphone is available.")}, false},
        {"one microphone", false, {{QStringLiteral("mic-a"), QStringLiteral("Desk mic")}},
         {QStringLiteral("System default"), QStringLiteral("Desk mic")}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Views v;
        // Declared before the controls, because the two functions below refer to it and are called
        // again on every refresh.
        MemoryCaptureDevices devices;
        devices.setCameras(c.camera ? c.connected : QList<CaptureDevice>());
        // The kind of device not under test is always empty, so a picker that read the wrong list
        // would show the wrong entries.
        devices.setMicrophones(c.camera ? QList<CaptureDevice>() : c.connected);
        RecorderWindowServices services = v.services();
        services.microphones = [&devices] { return devices.microphones(); };
        services.cameras = [&devices] { return devices.cameras(); };
        // A choice stored while the device was still there.
        v.h.options.setCameraDeviceID(QStringLiteral("/dev/video4"));
        RecorderCaptureControls controls(services, {});
        controls.setShowingOptions(true);
        controls.show();
        if (c.camera)
            v.h.options.setCamera(true);
        else
            v.h.options.setMicrophone(true);
        auto* picker = child<QComboBox>(controls, c.camera ? "recorder.capture.cameraDevice" : "recorder.capture.microphoneDevice");
        ASSERT_TRUE(picker->isVisible());
        QStringList entries;
        for (int i = 0; i < picker->count(); ++i)
            entries << picker->itemText(i);
        // The whole list is compared, so an extra "System default" in front of the sentence about
        // no device would fail.
        EXPECT_EQ(entries, c.entries);
        EXPECT_EQ(picker->isEnabled(), c.enabled);
        // Neither a missing device nor a redraw may erase the choice. In the row with one camera,
        // /dev/video4 is not among those connected and is kept all the same.
        EXPECT_EQ(v.h.options.cameraDeviceID(), QStringLiteral("/dev/video4")) << "the stored choice stays";

        // Plugged in while the options are open: the next redraw offers it.
        if (c.connected.isEmpty()) {
            const QList<CaptureDevice> arrived{{QStringLiteral("late"), QStringLiteral("Plugged in")}};
            if (c.camera)
                devices.setCameras(arrived);
            else
                devices.setMicrophones(arrived);
            // Has the controls ask the device functions again. The picker then swaps the sentence
            // for the default plus the new device, and is enabled once more.
            controls.refresh();
            EXPECT_EQ(picker->itemText(0), QStringLiteral("System default"));
            EXPECT_EQ(picker->itemText(1), QStringLiteral("Plugged in"));
            EXPECT_TRUE(picker->isEnabled());
        }
    }
}

TEST(RecorderCaptureControls, TheCameraPreviewRunsWhileTheCameraOptionIsOnAndTheViewIsShown)
{
    Views v;
    MemoryCameraCapture camera;
    // Two cameras, so the test can tell a switch to another device from a restart of the same one.
    camera.setDevices({QStringLiteral("/dev/video0"), QStringLiteral("/dev/video1")});
    MemoryMediaFileEncoder encoder;
    RecordingCameraCapture webcam(
        camera,
        [] {
            return QList<CaptureDevice>{{QStringLiteral("/dev/video0"), QStringLiteral("Built-in")},
                                        {QStringLiteral("/dev/video1"), QStringLiteral("External")}};
        },
        encoder);
    RecorderWindowServices services = v.services();
    services.camera = &webcam;
    v.h.options.setCamera(true);
    // Held by pointer, so the test can end the controls' life at a chosen moment, while the webcam
    // they use still exists.
    auto controls = std::make_unique<RecorderCaptureControls>(services, std::function<bool()>{});
    EXPECT_EQ(camera.running(), 0) << "nothing runs before the view is shown";
    controls->show();
    ASSERT_TRUE(waitUntil([&] { return camera.running() == 1; }));
    // No camera has been chosen in the options, so the preview opens the first one listed.
    EXPECT_EQ(camera.opens().last().device, QStringLiteral("/dev/video0"));
    // Another camera takes the preview's place.
    v.h.options.setCameraDeviceID(QStringLiteral("/dev/video1"));
    ASSERT_TRUE(waitUntil([&] { return camera.opens().last().device == QStringLiteral("/dev/video1"); }));
    // The opening of the second camera is waited for first, then the count: exactly one running
    // means the first camera has been released.
    ASSERT_TRUE(waitUntil([&] { return camera.running() == 1; }));
    v.h.options.setCamera(false);
    ASSERT_TRUE(waitUntil([&] { return camera.running() == 0; }));
    v.h.options.setCamera(true);
    ASSERT_TRUE(waitUntil([&] { return camera.running() == 1; }));
    // The option is still on here, so hiding the view is by itself enough to let the camera go.
    controls->hide();
    EXPECT_TRUE(waitUntil([&] { return camera.running() == 0; }));
    controls.reset();
}

TEST(RecorderHeaderActions, TheStopButtonCancelsUntilTheTakeRecordsAndIsOffWhileStopping)
{
    Views v;
    RecorderHeaderActions actions(v.services());
    actions.show();
    auto* stop = child<QPushButton>(actions, "recorder.header.stop");
    struct Case {
        RecordingPhase phase;
        const char* text;
        bool enabled;
    };
    // Until recording begins there is nothing to save, so the button cancels; from then on it
    // stops and saves. While stopping it stays visible but is off, so the same take cannot be
    // stopped twice.
    const Case cases[] = {
        {RecordingPhase::preparing, "Cancel", true},   {RecordingPhase::countdown, "Cancel", true},
        {RecordingPhase::starting, "Cancel", true},    {RecordingPhase::recording, "Stop & save", true},
        {RecordingPhase::stopping, "Stop & save", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(rawValue(c.phase).toStdString());
        v.h.session->setStateForTesting(c.phase);
        EXPECT_TRUE(stop->isVisible());
        if (c.phase != RecordingPhase::stopping) {
            // Shown as written: the "&" marks no shortcut and stays in the
            // name the button reads out.
            QAccessibleInterface* shown = QAccessible::queryAccessibleInterface(stop);
            ASSERT_NE(shown, nullptr);
            EXPECT_EQ(shown->text(QAccessible::Name), QString::fromUtf8(c.text));
            // Qt turns a single "&" in a button's text into a shortcut, so an empty shortcut shows
            // that the character was escaped.
            EXPECT_TRUE(stop->shortcut().isEmpty());
        }
        EXPECT_EQ(stop->isEnabled(), c.enabled);
        EXPECT_FALSE(child<QPushButton>(actions, "recorder.header.new")->isVisible());
    }
    // At rest with nothing open the header is empty.
    v.h.session->setStateForTesting(RecordingPhase::idle);
    // Looked up as plain widgets, because only their visibility matters here and not what kind of
    // button each one is.
    for (const char* name : {"recorder.header.stop", "recorder.header.new", "recorder.header.export"})
        EXPECT_FALSE(child<QWidget>(actions, name)->isVisible()) << name;
    EXPECT_FALSE(child<QToolButton>(actions, "recorder.header.floating")->isVisible());
}

TEST(RecorderHeaderActions, TheFloatingButtonShowsOnlyWhenTheTakeLeavesItsOverlaysOut)
{
    for (const bool hideNotch : {true, false}) {
        SCOPED_TRACE(hideNotch);
        Views v;
        RecorderHeaderActions actions(v.services());
        actions.show();
        // A real take is run, started with the given overlay setting, since the button depends on
        // how the take was started and not just on its phase.
        ASSERT_TRUE(v.h.startTake(hideNotch));
        auto* floating = child<QToolButton>(actions, "recorder.header.floating");
        EXPECT_EQ(floating->isVisible(), hideNotch);
        EXPECT_EQ(floating->toolTip(), QStringLiteral("Show floating controls"));
        // With overlays recorded, the button is hidden, so there is nothing to click.
        if (hideNotch) {
            QTest::mouseClick(floating, Qt::LeftButton);
            EXPECT_EQ(v.floatingAsked, 1);
        }
        QTest::mouseClick(child<QPushButton>(actions, "recorder.header.stop"), Qt::LeftButton);
        // The stop shows in the phase as soon as the click returns; reaching ready takes the event
        // loop, hence the wait on the next line.
        EXPECT_EQ(v.h.session->phase(), RecordingPhase::stopping);
        ASSERT_TRUE(waitUntil([&] { return v.h.session->phase() == RecordingPhase::ready; }));
    }
}

TEST(RecorderView, TheFaceFollowsTheTakeAndTheEditor)
{
    Views v;
    RecorderView view(v.services());
    view.show();
    struct Case {
        RecordingPhase phase;
        RecorderView::Face face;
    };
    // The phases at rest, which are idle, ready and failed, show the capture face, and those of a
    // running take show the status face. No take is open in the editor in any row.
    const Case cases[] = {
        {RecordingPhase::idle, RecorderView::Face::capture},     {RecordingPhase::preparing, RecorderView::Face::status},
        {RecordingPhase::countdown, RecorderView::Face::status}, {RecordingPhase::recording, RecorderView::Face::status},
        {RecordingPhase::stopping, RecorderView::Face::status},  {RecordingPhase::ready, RecorderView::Face::capture},
        {RecordingPhase::failed, RecorderView::Face::capture},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(rawValue(c.phase).toStdString());
        v.h.session->setStateForTesting(c.phase);
        EXPECT_EQ(view.face(), c.face);
    }
}

TEST(RecorderView, TheStatusFaceCountsDownThenShowsTheElapsedTimeAndHint)
{
    for (const bool hideNotch : {true, false}) {
        SCOPED_TRACE(hideNotch);
        Views v;
        RecorderView view(v.services());
        view.show();
        auto* countdown = child<QLabel>(view, "recorder.status.countdown");
        QStringList counted;
        // startTake() returns only after the countdown is over, so the numbers are gathered as
        // they pass. Qt calls slots in the order they were connected, so whatever the view hooked
        // up to this signal when it was built has run before the label is read.
        QObject::connect(v.h.session.get(), &RecordingSession::changed, &view, [&] {
            // The signal also fires for changes other than the countdown, so a number equal to the
            // last one is not added again. Without that the list could read 3, 3, 2, 1.
            if (countdown->isVisible() && (counted.isEmpty() || counted.last() != countdown->text()))
                counted << countdown->text();
        });
        ASSERT_TRUE(v.h.startTake(hideNotch));
        EXPECT_EQ(counted, (QStringList{QStringLiteral("3"), QStringLiteral("2"), QStringLiteral("1")}));
        EXPECT_FALSE(countdown->isVisible());
        EXPECT_FALSE(child<QProgressBar>(view, "recorder.status.progress")->isVisible());
        ASSERT_TRUE(waitUntil([&] { return v.h.session->elapsedSeconds() > 0; }));
        const QString elapsed = child<QLabel>(view, "recorder.status.elapsed")->text();
        // Only the part before the fraction is compared, because the fraction depends on how fast
        // the test runs.
        EXPECT_TRUE(elapsed.startsWith(QStringLiteral("00:00."))) << elapsed.toStdString();
        // The hint has to match where the take can be stopped: the floating control is available
        // only when overlays are left out of the capture.
        EXPECT_EQ(child<QLabel>(view, "recorder.status.hint")->text(),
                  hideNotch ? QStringLiteral("Use the floating control to stop and save, or reopen Recorder.")
                            : QStringLiteral("Floating controls are hidden during capture. Stop and save from this "
                                             "window."));
        ASSERT_TRUE(v.h.finishTake());
    }
}

TEST(RecorderView, PreparingShowsProgressAndTheStatusAndAnErrorRowFollowsTheSession)
{
    Views v;
    RecorderView view(v.services());
    view.show();
    v.h.session->setStateForTesting(RecordingPhase::preparing);
    EXPECT_TRUE(child<QProgressBar>(view, "recorder.status.progress")->isVisible());
    // Compared with the session's own sentence, so the wording can change without touching this
    // test.
    EXPECT_EQ(child<QLabel>(view, "recorder.status.text")->text(), v.h.session->statusText());
    EXPECT_TRUE(child<QLabel>(view, "recorder.status.text")->isVisible());
    EXPECT_FALSE(child<QWidget>(view, "recorder.error")->isVisible());

    const QString sentence = QStringLiteral("The display could not be read.");
    // The sentence goes in together with the failed phase, and the row has to show it unchanged.
    v.h.session->setStateForTesting(RecordingPhase::failed, sentence);
    EXPECT_TRUE(child<QWidget>(view, "recorder.error")->isVisible());
    EXPECT_EQ(child<QLabel>(view, "recorder.error.text")->text(), sentence);
    // The text can be selected with the mouse, so a user can copy it into a report.
    EXPECT_TRUE(child<QLabel>(view, "recorder.error.text")->textInteractionFlags() & Qt::TextSelectableByMouse);
    // Going back to idle without a sentence clears the error, so the row must not linger over the
    // next take.
    v.h.session->setStateForTesting(RecordingPhase::idle);
    EXPECT_FALSE(child<QWidget>(view, "recorder.error")->isVisible());
}

} // namespace
} // namespace pierlane
