/*
 * Checks the video editor's view in two ways: its static box and title functions against given
 * values, and live views built on a model with an in-memory reader and time stretch. The live
 * tests find controls by object name, send real mouse and key events where input matters, and read
 * the result back from the view. Each creates its Editor before the view, so the model outlives
 * the view that uses it. No test opens a video, so the live checks describe an empty editor.
 */
#include "platform/memory/MemoryMediaAssetReader.h"
#include "platform/memory/MemoryMediaAudioTimeStretch.h"
#include "recorder/editing/VideoEditModel.h"
#include "recorder/editor/VideoEditView.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include <gtest/gtest.h>

namespace pierlane {
namespace {

// The model's services point at reader and stretch, so both are declared first and destroyed after
// it. Because of those pointers an Editor must not be copied or moved.
struct Editor {
    MemoryMediaAssetReader reader;
    MemoryMediaAudioTimeStretch stretch;
    VideoEditModel model{[this] {
        VideoEditModel::Services services;
        services.reader = &reader;
        services.timeStretch = &stretch;
        return services;
    }()};
};

// Searches the whole tree below parent and gives null unless a descendant has both this object
// name and type T. The tests use the result directly, so object names changed in the view must be
// changed here too.
template <class T>
T* editorChild(QWidget& parent, const char* name)
{
    return parent.findChild<T*>(QString::fromLatin1(name));
}

TEST(VideoEditView, ThePreviewBoxKeepsItsMarginsAndNeverVanishes)
{
    struct Case {
        const char* name;
        QSizeF space;
        double ratio;
        QSizeF box;
    };
    // The expected boxes leave 48 of the width and 32 of the height as margins, then fit the ratio
    // into the rest. For 448 by 1000 the width left is 400 and the height 400 * 9 / 16 = 225. A
    // side smaller than its margin counts as 1 instead of going negative, so 20 by 400 gives a
    // width of 1 and a height of 1 / 1.6 = 0.625.
    const Case cases[] = {
        {"a wide space: the height limits", {1000, 332}, 16.0 / 9, {(332 - 32) * 16.0 / 9, 300}},
        {"a tall space: the width limits", {448, 1000}, 16.0 / 9, {400, 225}},
        {"an unknown size is 16:10", {848, 2000}, 1.6, {800, 500}},
        {"narrower than the margins", {20, 400}, 1.6, {1, 1 / 1.6}},
        {"lower than the margins", {400, 10}, 1.6, {1.6, 1}},
        {"a square video in a square space", {548, 532}, 1, {500, 500}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QSizeF box = VideoEditView::previewBox(c.space, c.ratio);
        EXPECT_NEAR(box.width(), c.box.width(), 1e-9);
        EXPECT_NEAR(box.height(), c.box.height(), 1e-9);
    }
}

TEST(VideoEditView, TheTitleIsTheProjectsNameElseTheSourcesElseUntitled)
{
    const QUrl project = QUrl::fromLocalFile(QStringLiteral("/work/Launch.pierlane"));
    const QUrl source = QUrl::fromLocalFile(QStringLiteral("/work/take.final.mp4"));
    EXPECT_EQ(VideoEditView::title(project, source), QStringLiteral("Launch"));
    // Just the last suffix is dropped, so a dot inside the name survives.
    EXPECT_EQ(VideoEditView::title(std::nullopt, source), QStringLiteral("take.final"));
    EXPECT_EQ(VideoEditView::title(std::nullopt, std::nullopt), QStringLiteral("Untitled"));
}

TEST(VideoEditView, WithNothingToUndoTheHistoryButtonsAreOffAndTheRestIsOn)
{
    Editor e;
    VideoEditView view(e.model, true);
    view.resize(900, 600);
    // The view is shown so that a false isVisible() below means the part itself is hidden, not
    // that its window is.
    view.show();
    EXPECT_FALSE(editorChild<QAbstractButton>(view, "recorder.editor.undo")->isEnabled());
    EXPECT_FALSE(editorChild<QAbstractButton>(view, "recorder.editor.redo")->isEnabled());
    EXPECT_TRUE(editorChild<QToolButton>(view, "recorder.editor.project")->isEnabled());
    EXPECT_TRUE(editorChild<QToolButton>(view, "editor.adjustments")->isEnabled());
    EXPECT_EQ(editorChild<QLabel>(view, "recorder.editor.title")->text(), QStringLiteral("Untitled"));
    EXPECT_FALSE(editorChild<QWidget>(view, "recorder.editor.unsaved")->isVisible());
    // Nothing runs and nothing went wrong: no feedback rows.
    for (const char* row : {"recorder.feedback.motion", "recorder.feedback.export", "recorder.feedback.exported",
                            "recorder.feedback.error"})
        EXPECT_FALSE(editorChild<QWidget>(view, row)->isVisible()) << row;
    EXPECT_FALSE(editorChild<QWidget>(view, "recorder.preview.loading")->isVisible());
}

TEST(VideoEditView, TheInspectorToggleItsShortcutAndEscape)
{
    Editor e;
    VideoEditView view(e.model, true);
    view.show();
    view.setFocus();
    // Qt matches a window's shortcuts while that window is active, so it is activated before the
    // keys are sent.
    QApplication::setActiveWindow(&view);
    EXPECT_TRUE(view.showsAdjustments());
    QTest::mouseClick(editorChild<QToolButton>(view, "editor.adjustments"), Qt::LeftButton);
    EXPECT_FALSE(view.showsAdjustments());
    // Escape with the inspector hidden changes nothing.
    QTest::keyClick(&view, Qt::Key_Escape);
    EXPECT_FALSE(view.showsAdjustments());
    QTest::keyClick(&view, Qt::Key_I, Qt::AltModifier | Qt::ControlModifier);
    EXPECT_TRUE(view.showsAdjustments());
    QTest::keyClick(&view, Qt::Key_Escape);
    EXPECT_FALSE(view.showsAdjustments());
}

TEST(VideoEditView, ThePreviewIsBlackBeforeAnyPicture)
{
    Editor e;
    VideoEditView view(e.model, false);
    view.resize(848, 640);
    view.show();
    QWidget* preview = view.preview();
    ASSERT_NE(preview, nullptr);
    const QImage shot = preview->grab().toImage();
    // The box's centre is black; the margin beside it is not painted black.
    const QPoint centre(shot.width() / 2, shot.height() / 2);
    // The mask removes the alpha byte, which rgb() returns as 255; without it black would compare
    // as 0xff000000 and not 0.
    EXPECT_EQ(QColor(shot.pixel(centre)).rgb() & 0xffffff, 0u);
    EXPECT_EQ(preview->accessibleName(), QStringLiteral("Recording preview"));
}

} // namespace
} // namespace pierlane
