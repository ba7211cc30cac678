// The widget preview export offscreen over preview stores: the eleven files
// in their order with the settings picture at twice its points, a second
// run replacing the first, a failure on the fourth picture leaving exactly
// the first three, and the sheets' own rules (the sample days, one density
// row per available kind, the study's still faces at their widths, the
// soul sheet's compact column at each kind's narrowest width). Then the
// mode's exit status through the executable.
#include "devtools/render/WidgetPreviewExport.h"
#include "widgets/AreaWidgetServices.h"
#include "devtools/render/WidgetShowcaseSheets.h"
#include "devtools/render/WidgetSoulSheet.h"
#include "dock/model/DockStore.h"
#include "support/InkContrast.h"
#include "support/TestEnvironment.h"
#include "support/TestFiles.h"
#include "widgets/ClockWidget.h"
#include "widgets/WidgetView.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

// Gives each test a temporary folder of its own. The tests pass folders inside it that may not
// exist yet.
class WidgetPreviewExportTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_temporary.isValid()); }
    QString path(const QString& name) const { return m_temporary.filePath(name); }
    // Lists plain files in name order, which is not the order they are written in. A folder that
    // bears a picture's name is left out.
    static QStringList files(const QString& folder) { return QDir(folder).entryList(QDir::Files, QDir::Name); }

    QTemporaryDir m_temporary;
};

TEST_F(WidgetPreviewExportTest, TheElevenFilesAreWrittenAndASecondRunReplacesThem)
{
    // None of these three levels exists yet, so the first run has to create the whole path.
    const QString folder = path(QStringLiteral("a/b/widgets"));
    // The order matters: it is the order of writing, and the test of a failure on the fourth
    // picture relies on it.
    const QStringList expected{"native-settings.png",           "native-charcoal-widgets.png",
                               "surface-check.png",             "native-charcoal-dock.png",
                               "native-charcoal-compact.png",   "native-widget-density-check.png",
                               "dock-profile-switcher.png",     "new-native-widgets.png",
                               "widget-instruments.png",        "widget-soul-contact-sheet.png",
                               "native-personal-layout-sample.png"};
    EXPECT_EQ(WidgetPreviewExport::fileNames(), expected);
    // The second pass writes over the files of the first. The list must still hold the same eleven
    // names, with no numbered copies or leftovers beside them.
    for (int run = 0; run < 2; ++run) {
        WidgetPreviewExport::run(QUrl::fromLocalFile(folder), {});
        // The folder is listed by name, so a copy is sorted for the comparison and the expected
        // list keeps its writing order.
        QStringList sorted = expected;
        sorted.sort();
        EXPECT_EQ(files(folder), sorted);
    }
    const QDir written(folder);
    // Each picture is what it shows, at twice its points: the settings
    // window's frame, the clock card, and the dock strips (a 1100-point dock
    // in a 12-point margin, 64 points high by default and 50 compact).
    struct Size {
        const char* file;
        QSize pixels;
    };
    // The dock strips work out as (1100 + 2 × 12) × 2 = 2248 pixels wide, with (64 + 24) × 2 = 176
    // pixels of height by default and (50 + 24) × 2 = 148 compact. The settings picture stands for
    // 1040 by 720 points.
    for (const Size& c : {Size{"native-settings.png", QSize(2080, 1440)}, Size{"surface-check.png", QSize(220, 176)},
                          Size{"native-charcoal-dock.png", QSize(2248, 176)},
                          Size{"native-charcoal-compact.png", QSize(2248, 148)},
                          Size{"dock-profile-switcher.png", QSize(732, 162)}}) {
        // A picture that is absent or cannot be read loads as a null image of size 0 by 0, so this
        // check also covers its existence.
        EXPECT_EQ(QImage(written.filePath(c.file)).size(), c.pixels) << c.file;
    }
    // Areas the views leave empty stay transparent.
    EXPECT_TRUE(QImage(written.filePath("surface-check.png")).hasAlphaChannel());
}

TEST_F(WidgetPreviewExportTest, TheSurfaceChecksClockIsLegibleOnItsCard)
{
    const QString folder = path(QStringLiteral("widgets"));
    WidgetPreviewExport::run(QUrl::fromLocalFile(folder), {});
    const QImage card(QDir(folder).filePath(QStringLiteral("surface-check.png")));
    // Fatal, because the rectangle measured below assumes this size. It leaves 24 pixels free on
    // each side: 24 + 172 + 24 = 220 across and 24 + 128 + 24 = 176 down.
    ASSERT_EQ(card.size(), QSize(220, 176));
    // The time and the date, inside the card's rounded corners: drawn dark,
    // as the picture's ground is, the text is light on the dark card.
    const testsupport::InkOnBackground drawn = testsupport::inkOnBackground(card, QRect(24, 24, 172, 128));
    // The first two limits fix which of the two is the light one, which a contrast ratio alone
    // does not tell. By the usual WCAG formula they would still allow (0.5 + 0.05) / (0.1 + 0.05),
    // about 3.7, so the ratio of 4.5 asks for more.
    EXPECT_LT(testsupport::relativeLuminance(drawn.background), 0.1) << drawn.background.name().toStdString();
    EXPECT_GT(testsupport::relativeLuminance(drawn.ink), 0.5) << drawn.ink.name().toStdString();
    EXPECT_GE(drawn.contrast(), 4.5) << drawn.ink.name().toStdString() << " on "
                                     << drawn.background.name().toStdString();
}

TEST_F(WidgetPreviewExportTest, AFailureOnTheFourthPictureLeavesTheFirstThree)
{
    const QString folder = path(QStringLiteral("widgets"));
    // The fourth file's name is taken by a folder.
    ASSERT_TRUE(QDir().mkpath(QDir(folder).filePath(QStringLiteral("native-charcoal-dock.png"))));
    // With a folder in the way the fourth picture cannot be saved, though the drawing itself has
    // no reason to fail. The error should therefore come from the file system.
    try {
        WidgetPreviewExport::run(QUrl::fromLocalFile(folder), {});
        ADD_FAILURE() << "no error";
    } catch (const NativeToolsPreviewError& error) {
        EXPECT_FALSE(WidgetPreviewExport::describe(error).isEmpty());
        // The word renderFailed is kept for the writer's own errors, so a different text shows
        // that the cause on disk reached the caller.
        EXPECT_NE(WidgetPreviewExport::describe(error), QStringLiteral("renderFailed"));
    }
    // The names are in listing order, not writing order. Nothing is rolled back, and nothing after
    // the fourth picture is tried. The folder in the fourth one's place does not appear because
    // only files are listed.
    EXPECT_EQ(files(folder), (QStringList{"native-charcoal-widgets.png", "native-settings.png", "surface-check.png"}));
}

TEST_F(WidgetPreviewExportTest, TheExportsOwnFailureReadsRenderFailed)
{
    // Both writer codes give the same word, while a file system error passes its own text through
    // unchanged.
    EXPECT_EQ(WidgetPreviewExport::describe(NativeToolsPreviewError::writer(1)), QStringLiteral("renderFailed"));
    EXPECT_EQ(WidgetPreviewExport::describe(NativeToolsPreviewError::writer(2)), QStringLiteral("renderFailed"));
    EXPECT_EQ(WidgetPreviewExport::describe(NativeToolsPreviewError::fileSystem(QStringLiteral("No space"))),
              QStringLiteral("No space"));
}

TEST(WidgetShowcaseSheets, TheSampleDaysRepeatEveryElevenDays)
{
    const QList<ContributionDay> days = NewWidgetSheet::sampleDays();
    // Fatal, because the loops below index up to 90. The dates count from zero, so the last of the
    // 91 is Sample 90.
    ASSERT_EQ(days.size(), 91);
    EXPECT_EQ(days.first().date, QStringLiteral("Sample 0"));
    EXPECT_EQ(days.last().date, QStringLiteral("Sample 90"));
    const qint64 first[] = {3, 9, 4, 10, 5};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(days[i].contributionCount, first[i]) << i;
    // Compares each day with the one eleven places before it, so day 11 must again have day 0's
    // count of 3.
    for (int i = 11; i < 91; ++i)
        EXPECT_EQ(days[i].contributionCount, days[i - 11].contributionCount) << i;
}

TEST(WidgetShowcaseSheets, AnEntryTakesItsKindsDefaultWidthWithinItsBounds)
{
    // Kinds whose default width lies inside their bounds, at their lower
    // bound (daily progress, system controls) or near their upper one.
    struct Case {
        WidgetKind kind;
        double width;
    };
    const Case cases[] = {
        {WidgetKind::clock, 90},      {WidgetKind::music, 200},        {WidgetKind::reminders, 250},
        {WidgetKind::activity, 60},   {WidgetKind::controls, 200},     {WidgetKind::battery, 64},
        {WidgetKind::stopwatch, 160}, {WidgetKind::teleprompter, 188}, {WidgetKind::weekNumber, 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(rawValue(c.kind).toStdString());
        // An entry for a sheet is in its plain state: full height, not compact, and as wide as the
        // table says.
        const DockWidget entry = WidgetShowcase::entry(c.kind);
        EXPECT_EQ(entry.kind, c.kind);
        EXPECT_EQ(entry.width, c.width);
        EXPECT_FALSE(entry.compact);
        EXPECT_EQ(entry.heightFraction, 1);
    }
}

TEST(WidgetShowcaseSheets, TheDensitySheetShowsEveryAvailableKindAtTwoHeights)
{
    // Locals are destroyed in reverse order, so the store outlives the sheet that is built on it.
    // The other sheet tests keep the same order.
    DockStore store(true);
    WidgetDensitySheet sheet(store, nullptr, withSessionServices(store));
    const QList<WidgetView*> views = sheet.findChildren<WidgetView*>();
    // The number follows availableWidgetKinds(), so a new kind changes the expectation by itself.
    ASSERT_EQ(views.size(), qsizetype(2 * availableWidgetKinds().size()));
    // The two counts together equal the number of views, so once both match, no view can have a
    // height other than 88 or 36.
    int tall = 0;
    int compact = 0;
    for (const WidgetView* view : views) {
        tall += view->height() == 88 ? 1 : 0;
        compact += view->height() == 36 ? 1 : 0;
    }
    EXPECT_EQ(tall, int(availableWidgetKinds().size()));
    EXPECT_EQ(compact, int(availableWidgetKinds().size()));
}

TEST(WidgetShowcaseSheets, TheStudyDrawsTwoClocksAndTwelveStillWidgets)
{
    DockStore store(true);
    WidgetCraftSheet sheet(store, nullptr, withSessionServices(store));
    // The two clocks stand apart from the twelve widget views: the loop below shows that none of
    // those views holds a clock.
    EXPECT_EQ(sheet.findChildren<ClockWidget*>().size(), 2);
    const QList<WidgetView*> views = sheet.findChildren<WidgetView*>();
    EXPECT_EQ(views.size(), 12);
    EXPECT_EQ(WidgetCraftSheet::examples().size(), 8);
    for (const WidgetView* view : views) {
        // A view that is not live is what makes the face a still one, so each is checked for it.
        EXPECT_FALSE(view->environment().widgetLive);
        EXPECT_NE(view->widget().kind, WidgetKind::clock);
    }
}

TEST(WidgetSoulSheet, TheCompactColumnUsesEachKindsNarrowestWidth)
{
    DockStore store(true);
    WidgetSoulSheet sheet(store, nullptr, withSessionServices(store));
    const QList<WidgetView*> views = sheet.findChildren<WidgetView*>();
    ASSERT_EQ(views.size(), 27);
    for (const WidgetSoulSheet::Example& example : WidgetSoulSheet::examples()) {
        // The widths are gathered in the order findChildren returns the views, so a position in
        // the list stands for a column: two at the example's own width, then the compact one.
        QList<int> widths;
        for (const WidgetView* view : views) {
            if (view->widget().kind == example.kind)
                widths.append(view->width());
        }
        // Fatal, since the three positions are read directly below.
        ASSERT_EQ(widths.size(), 3) << title(example.kind).toStdString();
        // Widths are fractional in the example and the bounds but whole on a widget. They are
        // rounded up, so a width of 90.2 would give a view of 91 and lose nothing.
        EXPECT_EQ(widths[0], int(std::ceil(example.width)));
        EXPECT_EQ(widths[1], int(std::ceil(example.width)));
        EXPECT_EQ(widths[2], int(std::ceil(bounds(example.kind).lower)));
    }
    for (const WidgetView* view : views)
        EXPECT_FALSE(view->environment().widgetLive);
}

TEST(WidgetExportMode, TheStatusTellsSuccessFromFailure)
{
    QTemporaryDir temporary;
    ASSERT_TRUE(temporary.isValid());
    // A plain file, so the path below it in the second case cannot be made into a folder.
    const QString taken = testsupport::writeTestFile(temporary, QStringLiteral("taken"), {});
    struct Case {
        const char* what;
        QString folder;
        int status;
        QString out;
        QString errorStart;
    };
    const Case cases[] = {
        {"eleven pictures", temporary.filePath(QStringLiteral("widgets")), 0,
         QStringLiteral("Exported native widgets without creating a dock window.\n"), {}},
        {"a file in the folder's place", taken + QStringLiteral("/inner"), 1, {},
         QStringLiteral("Widget export failed: ")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The offscreen platform lets the child start without a display. The runtime directory
        // points into the temporary folder, so whatever the child puts there stays out of the
        // user's session.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), temporary.path());
        child.setProcessEnvironment(environment);
        child.start(testsupport::buildPath("pierlane"), {QStringLiteral("--export-widgets"), c.folder});
        // Waits up to two minutes. If the child is still running then, the test returns and the
        // QProcess destructor kills it.
        ASSERT_TRUE(child.waitForFinished(120000));
        EXPECT_EQ(child.exitCode(), c.status);
        // Compared in full: a run that works prints this one line, and a failed run prints nothing
        // here.
        EXPECT_EQ(QString::fromLocal8Bit(child.readAllStandardOutput()), c.out);
        const QString error = QString::fromLocal8Bit(child.readAllStandardError());
        // The two cases need separate checks, because any text starts with an empty string and
        // startsWith alone would accept unexpected error output.
        if (c.errorStart.isEmpty()) {
            EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        } else {
            EXPECT_TRUE(error.startsWith(c.errorStart)) << error.toStdString();
        }
    }
    // Read after both cases, so it also shows that the failed run left the first run's pictures in
    // place.
    EXPECT_EQ(QDir(temporary.filePath(QStringLiteral("widgets"))).entryList(QDir::Files).size(), 11);
}

} // namespace
