// The emoji face offscreen: the grid for each size, what a click leaves on
// the clipboard, the picker's help text, and how the character viewer is
// found and started (fake viewers in a private folder).
#include "widgets/EmojiWidget.h"
#include "widgets/AreaWidgetServices.h"

#include "dock/model/DockStoreTestFixture.h"
#include "platform/DesktopEntryIndex.h"
#include "support/TestEnvironment.h"
#include "widgets/WidgetView.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace pierlane;
using pierlane::testsupport::waitUntil;

namespace {

// Written out here instead of taken from the widget, so a changed or reordered set is noticed. The
// tests index into it, so the order counts.
const QStringList emojiExpectedSet = {
    QString::fromUcs4(U"\U0001F602"), QString::fromUcs4(U"\u2728"),     QString::fromUcs4(U"\u2705"),
    QString::fromUcs4(U"\U0001F525"), QString::fromUcs4(U"\U0001F97A"), QString::fromUcs4(U"\U0001F64F"),
    QString::fromUcs4(U"\U0001F4A1"), QString::fromUcs4(U"\U0001F680"), QString::fromUcs4(U"\u2764\uFE0F"),
};

// An executable shell script at `path` that leaves `path`.ran behind when run.
bool emojiWriteFakeViewer(const QString& path)
{
    // NewOnly makes the open fail when the file already exists, so each viewer needs a path of its
    // own.
    QFile script(path);
    if (!script.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    // The script creates an empty file named after $0, the path it was started by, so the trace
    // appears next to the very copy that ran.
    script.write("#!/bin/sh\n: > \"$0.ran\"\n");
    // Closing writes out the buffered script before it becomes executable, so whoever starts it
    // finds it complete.
    script.close();
    return script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// `exec` goes into the Exec line as it is, arguments included. The folder is made when needed;
// should that fail, the open fails and the result is false. The text reaches the disk when `entry`
// is destroyed on return.
bool emojiWriteEntry(const QString& folder, const QString& id, const QString& exec)
{
    QDir().mkpath(folder);
    QFile entry(folder + QLatin1Char('/') + id);
    if (!entry.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    entry.write("[Desktop Entry]\nType=Application\nName=Characters\nExec=" + exec.toUtf8() + "\n");
    return true;
}

} // namespace

// The order is part of the contract: a face with room for fewer emoji shows the first ones of this
// set.
TEST(EmojiWidget, TheSetIsTheNineEmojiInOrder)
{
    EXPECT_EQ(EmojiWidget::emojiSet(), emojiExpectedSet);
    // The heart is two code points: it pastes in emoji presentation.
    EXPECT_EQ(EmojiWidget::emojiSet().last().toUcs4(), (QList<uint>{0x2764, 0xFE0F}));
}

TEST(EmojiWidget, TheGridFollowsTheSize)
{
    struct Case {
        double width, height;
        int columns, rows, emoji;
        double fontSize;
    };
    // In one row the picker takes the last column, so 4 columns hold 3 emoji. The width gives at
    // least 2 columns, even at 10, and at most 10, where all nine fit. The second row starts at a
    // height of 70: 69.9 still gives one. Two rows are 5 by 2 whatever the width, nine emoji and
    // the picker, with the larger font.
    const Case cases[] = {
        {120, 60, 4, 1, 3, 17},  {40, 60, 2, 1, 1, 17},   {232, 60, 9, 1, 8, 17},  {256, 60, 10, 1, 9, 17},
        {300, 60, 10, 1, 9, 17}, {10, 60, 2, 1, 1, 17},   {64, 69.9, 2, 1, 1, 17}, {88, 54, 3, 1, 2, 17},
        {40, 70, 5, 2, 9, 20},   {400, 120, 5, 2, 9, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        const EmojiWidget::Layout layout = EmojiWidget::layout(c.width, c.height);
        EXPECT_EQ(layout.columns, c.columns);
        EXPECT_EQ(layout.rows, c.rows);
        EXPECT_EQ(layout.emojiCount, c.emoji);
        EXPECT_EQ(layout.fontSize, c.fontSize);

        EmojiWidget face(c.width, c.height);
        // Fatal on purpose: the loop below indexes the buttons by the expected count.
        ASSERT_EQ(face.emojiButtons().size(), c.emoji);
        for (int index = 0; index < c.emoji; ++index) {
            EXPECT_EQ(face.emojiButtons().at(index)->accessibleName(), QStringLiteral("Copy ") + emojiExpectedSet.at(index));
            EXPECT_EQ(face.emojiButtons().at(index)->toolTip(), QStringLiteral("Copy ") + emojiExpectedSet.at(index));
        }
        // The picker closes the grid, after the emoji.
        ASSERT_NE(face.pickerButton(), nullptr);
        const QRect picker = face.pickerButton()->geometry();
        // In two rows the picker must lie below the first row; in a single row it must lie to the
        // right of the last emoji.
        if (c.rows == 2) {
            EXPECT_GT(picker.top(), face.emojiButtons().first()->geometry().bottom());
        } else {
            EXPECT_GT(picker.left(), face.emojiButtons().last()->geometry().right());
        }
        EXPECT_GE(face.emojiButtons().first()->height(), 24);
    }
}

TEST(EmojiWidget, AFaceResizedToAnotherClassShowsItsNumberOfEmoji)
{
    EmojiWidget face(120, 60);
    // Qt holds back the resize event of a hidden widget until it is shown, so without this the
    // buttons could be checked before the face has reacted to resize().
    face.show();
    ASSERT_EQ(face.emojiButtons().size(), 3);
    face.resize(256, 60);
    EXPECT_EQ(face.emojiButtons().size(), 9);
    // A height of 80 switches to two rows. The number of emoji stays at nine; what changes is that
    // the picker moves below the first one.
    face.resize(256, 80);
    EXPECT_EQ(face.emojiButtons().size(), 9);
    // The face started with three emoji, and in Qt a child added to a visible parent stays hidden
    // until it is shown. Counting the buttons would not notice that.
    EXPECT_TRUE(face.emojiButtons().last()->isVisible());
    EXPECT_GT(face.pickerButton()->geometry().top(), face.emojiButtons().first()->geometry().bottom());
}

TEST(EmojiWidget, AClickLeavesOnlyTheEmojiOnTheClipboardAndNamesItInThePickersHelp)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Rich content copied before.
    auto* rich = new QMimeData;
    rich->setHtml(QStringLiteral("<b>bold</b>"));
    rich->setText(QStringLiteral("bold"));
    // A custom format next to HTML and text: a copy that merely overwrote the text would leave the
    // other two behind.
    rich->setData(QStringLiteral("application/x-custom"), "x");
    clipboard->setMimeData(rich);

    EmojiWidget face(256, 60);
    face.show();
    EXPECT_EQ(face.pickerButton()->toolTip(), QStringLiteral("Open emoji picker"));
    EXPECT_FALSE(face.copied().has_value());

    struct Step {
        int index;
        QString help;
    };
    // The steps jump around the grid, so each help text must name the latest copy. Index 8 is the
    // heart, whose two code points both have to reach the clipboard.
    const Step steps[] = {
        {7, QStringLiteral("Copied ") + emojiExpectedSet.at(7) + QStringLiteral(" \u00b7 open emoji picker")},
        {1, QStringLiteral("Copied ") + emojiExpectedSet.at(1) + QStringLiteral(" \u00b7 open emoji picker")},
        {8, QStringLiteral("Copied ") + emojiExpectedSet.at(8) + QStringLiteral(" \u00b7 open emoji picker")},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.index);
        QTest::mouseClick(face.emojiButtons().at(step.index), Qt::LeftButton);
        // Fetched anew in every step, since each copy replaces the clipboard's data object and a
        // pointer from the step before would no longer be valid.
        const QMimeData* data = clipboard->mimeData();
        ASSERT_NE(data, nullptr);
        // The exact list of formats is compared, so nothing of the earlier rich content may
        // remain.
        EXPECT_EQ(data->formats(), QStringList{QStringLiteral("text/plain")});
        EXPECT_EQ(data->text(), emojiExpectedSet.at(step.index));
        EXPECT_EQ(face.copied(), emojiExpectedSet.at(step.index));
        EXPECT_EQ(face.pickerButton()->toolTip(), step.help);
        EXPECT_EQ(face.pickerToolTip(), step.help);
    }
}

TEST(EmojiWidget, ThePickerSaysWhenNoViewerIsAvailable)
{
    int asked = 0;
    bool available = false;
    // The callback stands in for starting a viewer and returns whether that worked. It captures by
    // reference, so setting `available` later changes the answer of the same face.
    EmojiWidget face(256, 80, nullptr, [&] {
        ++asked;
        return available;
    });
    face.show();
    QTest::mouseClick(face.pickerButton(), Qt::LeftButton);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(face.pickerButton()->toolTip(), QStringLiteral("No emoji picker is available"));
    EXPECT_EQ(face.pickerButton()->accessibleName(), QStringLiteral("No emoji picker is available"));
    // A copy afterwards names the copy again; an opened viewer says nothing
    // more.
    face.copy(emojiExpectedSet.first());
    EXPECT_EQ(face.pickerButton()->toolTip(),
              QStringLiteral("Copied ") + emojiExpectedSet.first() + QStringLiteral(" \u00b7 open emoji picker"));
    available = true;
    // A successful start must leave the help text alone, so it still names the copy made before.
    face.openPicker();
    EXPECT_EQ(face.pickerButton()->toolTip(),
              QStringLiteral("Copied ") + emojiExpectedSet.first() + QStringLiteral(" \u00b7 open emoji picker"));
}

TEST(EmojiWidget, TheViewerIsFoundByItsEntryOrOnThePath)
{
    QTemporaryDir scratch(pierlane::testsupport::privateRoot() + QStringLiteral("/emoji-XXXXXX"));
    ASSERT_TRUE(scratch.isValid());
    const QString bin = scratch.filePath(QStringLiteral("bin"));
    const QString otherBin = scratch.filePath(QStringLiteral("other-bin"));
    const QString apps = scratch.filePath(QStringLiteral("applications"));
    const QString noApps = scratch.filePath(QStringLiteral("no-applications"));
    const QString staleApps = scratch.filePath(QStringLiteral("stale-applications"));
    ASSERT_TRUE(QDir().mkpath(bin) && QDir().mkpath(otherBin) && QDir().mkpath(noApps));
    const QString viewer = bin + QStringLiteral("/gnome-characters");
    // The two programs differ in name, so the resulting command tells which route was taken. Only
    // gnome-characters can be found on the path; characters-app is reachable through the desktop
    // entry.
    const QString entryProgram = otherBin + QStringLiteral("/characters-app");
    ASSERT_TRUE(emojiWriteFakeViewer(viewer));
    ASSERT_TRUE(emojiWriteFakeViewer(entryProgram));
    ASSERT_TRUE(emojiWriteEntry(apps, QStringLiteral("org.gnome.Characters.desktop"), entryProgram + QStringLiteral(" --emoji")));
    ASSERT_TRUE(emojiWriteEntry(staleApps, QStringLiteral("org.gnome.Characters.desktop"),
                                scratch.filePath(QStringLiteral("gone/characters"))));

    struct Case {
        const char* name;
        QString applications;
        QString path;
        std::optional<QStringList> command;
    };
    // The first row has both routes open, and the entry wins with its argument kept. In the
    // second, other-bin comes first but has no program of the right name, so the search goes on to
    // bin. The stale entry names a program that was not created and must not block the path. In
    // the "neither" row, other-bin holds an executable, but not under the name sought.
    const Case cases[] = {
        {"the entry decides", apps, bin, QStringList{entryProgram, QStringLiteral("--emoji")}},
        {"no entry: the program on the path", noApps, otherBin + QLatin1Char(':') + bin, QStringList{viewer}},
        {"an entry whose program is gone: the path", staleApps, bin, QStringList{viewer}},
        {"neither", noApps, otherBin, std::nullopt},
        {"an empty path", noApps, QString(), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DesktopEntryIndex index = DesktopEntryIndex::scan({c.applications});
        // The search path is an argument, so the cases run without touching the process's own
        // PATH.
        EXPECT_EQ(EmojiWidget::viewerCommand(index, c.path), c.command);
    }
}

TEST(EmojiWidget, TheInstalledViewerIsStarted)
{
    QTemporaryDir scratch(pierlane::testsupport::privateRoot() + QStringLiteral("/emoji-run-XXXXXX"));
    ASSERT_TRUE(scratch.isValid());
    const QString viewer = scratch.filePath(QStringLiteral("gnome-characters"));
    ASSERT_TRUE(emojiWriteFakeViewer(viewer));
    const QByteArray oldPath = qgetenv("PATH");
    // The scratch folder goes in front, so the fake is found before any gnome-characters further
    // along the path.
    qputenv("PATH", scratch.path().toLocal8Bit() + ':' + oldPath);
    EmojiWidget face(256, 80);
    face.openPicker();
    // Put back straight after the start, before the wait, so a failed expectation below cannot
    // leave the changed PATH to later tests.
    qputenv("PATH", oldPath);
    // The viewer runs as a process of its own, so its trace may appear later; the wait allows up
    // to 10 seconds. `scratch` has to live until then, because the script and its trace are inside
    // it.
    EXPECT_TRUE(waitUntil([&] { return QFile::exists(viewer + QStringLiteral(".ran")); }, 10000));
    EXPECT_EQ(face.pickerToolTip(), QStringLiteral("Open emoji picker"));
}

using EmojiFrameTest = pierlane::testsupport::DockStoreFixture;

TEST_F(EmojiFrameTest, TheFrameBuildsTheFaceWithTheWidgetsSize)
{
    auto store = makeStore();
    WidgetView view(*store, withSessionServices(*store), DockWidget::create(WidgetKind::emoji), 256);
    view.show();
    // The face is looked up by type among the frame's descendants, so the test does not depend on
    // how deeply it is nested.
    auto* face = view.findChild<EmojiWidget*>();
    ASSERT_NE(face, nullptr);
    EXPECT_FALSE(face->emojiButtons().isEmpty());
    // The click goes through the face as the frame built it, proving that the buttons work there
    // as they do on their own.
    QTest::mouseClick(face->emojiButtons().first(), Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), emojiExpectedSet.first());
}
