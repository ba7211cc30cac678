/*
 * Builds page rows straight on the fixture's model, with no list around them, and checks the texts
 * they show and the life of their preview. A row starts out loading, and its preview arrives later
 * through the event loop, so the tests show the row and then wait on loading() or image(). Hiding
 * the row drops the preview and showing it asks again. A load can also end without an image, which
 * the placeholder tip tells apart from one still running.
 */
#include "tools/pdf/views/PDFWorkbenchPageRow.h"

#include "PDFViewsFixture.h"

#include "widgets/kit/LineLimitedLabel.h"

#include <QLabel>

using namespace pierlane;
using namespace pierlane::pdfviewstest;

namespace {

using PDFWorkbenchPageRowTest = PDFViewsFixture;

TEST_F(PDFWorkbenchPageRowTest, ShowsItsPlaceNumberAndTurn)
{
    // The original page index counts from 0 and the position from 1, so index 6 at position 3
    // gives the heading "Page 7" beside the number "3". The two numbers are independent: one names
    // the page in its source file, the other its place in the output.
    struct Case {
        qint64 sourceIndex;
        qint64 rotation;
        qint64 position;
        const char* number;
        const char* heading;
        const char* badge;
        const char* label;
    };
    const Case cases[] = {
        {0, 0, 3, "3", "Page 1", "", "Output page 3, Report.pdf, original page 1, rotation 0 degrees"},
        {6, 90, 3, "3", "Page 7", "90°", "Output page 3, Report.pdf, original page 7, rotation 90 degrees"},
        {1, 270, 12, "12", "Page 2", "270°", "Output page 12, Report.pdf, original page 2, rotation 270 degrees"},
        {999, 180, 1000, "1000", "Page 1000", "180°",
         "Output page 1000, Report.pdf, original page 1000, rotation 180 degrees"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const PDFWorkbenchPage page{QUuid::createUuid(), QUuid::createUuid(), QStringLiteral("Report.pdf"),
                                    c.sourceIndex, c.rotation};
        PDFWorkbenchPageRow row(model, page, c.position);
        EXPECT_EQ(row.positionText(), QString::fromUtf8(c.number));
        EXPECT_EQ(row.headingText(), QString::fromUtf8(c.heading));
        EXPECT_EQ(row.rotationText(), QString::fromUtf8(c.badge));
        EXPECT_EQ(row.accessibleName(), QString::fromUtf8(c.label));
        const QList<QLabel*> labels = row.findChildren<QLabel*>();
        bool badgeShown = false;
        for (QLabel* label : labels) {
            // The row is not shown here, so isVisible() would be false for its labels in each
            // case. isHidden() tells whether the badge itself was hidden. With no turn the badge
            // text is empty, no label matches, and badgeShown stays false.
            if (label->text().endsWith(u'°'))
                badgeShown = !label->isHidden();
        }
        EXPECT_EQ(badgeShown, c.rotation != 0);
    }
}

TEST_F(PDFWorkbenchPageRowTest, LoadsItsPreviewWhileShownAndDropsItWhenHidden)
{
    imported({pdf(QStringLiteral("Report.pdf"), 2)});
    ASSERT_EQ(model.assembly().pages.size(), 2);
    PDFWorkbenchPageRow row(model, model.assembly().pages[0], 1);
    EXPECT_FALSE(row.image());
    EXPECT_TRUE(row.loading());
    EXPECT_EQ(row.placeholderTip(), QStringLiteral("Loading page preview"));
    row.resize(300, 60);
    row.show();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !row.loading(); }));
    ASSERT_TRUE(row.image());
    EXPECT_EQ(row.placeholderTip(), QString());
    // The preview is drawn in the preview box: the page's red shows there.
    const QImage grab = row.grab().toImage();
    // 49 pixels from the left and halfway down the 60 pixel high row, which is why the row was
    // given a fixed size above. Red over 150 together with green under 80 rules out white and
    // grey, whose channels are equal.
    const QPoint inBox(20 + 10 + 19, 30);
    EXPECT_GT(grab.pixelColor(inBox).red(), 150);
    EXPECT_LT(grab.pixelColor(inBox).green(), 80);

    row.hide();
    EXPECT_FALSE(row.image());
    // Back on screen it loads again (from the model's cache).
    row.show();
    ASSERT_TRUE(testsupport::waitUntil([&] { return row.image().has_value(); }));
}

// Loading ends here without an image, the third state beside "still loading" and "loaded". Waiting
// on image() would run into the time limit, so the test waits on loading() instead.
TEST_F(PDFWorkbenchPageRowTest, APreviewThatCannotBeDrawnSaysThePageCanStillBeExported)
{
    imported({pdf(QStringLiteral("Plain.pdf"), 1, false)});
    ASSERT_EQ(model.assembly().pages.size(), 1);
    PDFWorkbenchPageRow row(model, model.assembly().pages[0], 1);
    row.show();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !row.loading(); }));
    EXPECT_FALSE(row.image());
    EXPECT_EQ(row.placeholderTip(), QStringLiteral("Preview unavailable; page can still be exported"));
}

TEST_F(PDFWorkbenchPageRowTest, ATurnedPageKeepsItsOldPreviewUntilTheNewOneArrives)
{
    imported({pdf(QStringLiteral("Report.pdf"), 1)});
    PDFWorkbenchPageRow row(model, model.assembly().pages[0], 1);
    row.show();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !row.loading(); }));
    ASSERT_TRUE(row.image());
    // A copy, because the row replaces its own image once the turned preview arrives. QImage
    // shares its pixels, so the copy is cheap and stays as it was.
    const QImage upright = *row.image();
    PDFWorkbenchPage turned = model.assembly().pages[0];
    turned.rotation = 90;
    PDFWorkbenchAssembly assembly = model.assembly();
    assembly.pages[0] = turned;
    // The model gets the turned page before the row does, so both agree on the rotation when the
    // new preview is asked for.
    model.setAssembly(assembly);
    row.setPage(turned, 1);
    EXPECT_TRUE(row.loading());
    EXPECT_TRUE(row.image());
    EXPECT_EQ(row.rotationText(), QStringLiteral("90°"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !row.loading(); }));
    ASSERT_TRUE(row.image());
    // The turned page is drawn on its side: a new preview.
    EXPECT_NE(*row.image(), upright);
}

TEST_F(PDFWorkbenchPageRowTest, ALongSourceNameIsCutInTheMiddleWithTheWholeNameAsTooltip)
{
    const QString name = QStringLiteral("A very long name of a quarterly report that goes on and on and on "
                                        "until it no longer fits in two lines of the row.pdf");
    PDFWorkbenchPageRow row(model, {QUuid::createUuid(), QUuid::createUuid(), name, 0, 0}, 1);
    row.resize(300, 60);
    row.show();
    QLabel* source = nullptr;
    // The source label is found by its tooltip, which holds the uncut name.
    for (QLabel* label : row.findChildren<QLabel*>())
        if (label->toolTip() == name)
            source = label;
    ASSERT_NE(source, nullptr);
    // Screen readers get the whole name.
    EXPECT_EQ(source->text(), name);
    // What it draws: two lines, the start and the extension kept, "…"
    // between them.
    const QStringList lines =
        LineLimitedLabel::fitted(name, source->font(), source->width(), 2, Qt::ElideMiddle);
    ASSERT_EQ(lines.size(), 2);
    // The cut may fall in either line, so the two are joined before the search.
    EXPECT_TRUE(lines.join(u' ').contains(QChar(0x2026)));
    EXPECT_TRUE(lines.front().startsWith(QStringLiteral("A very")));
    EXPECT_TRUE(lines.back().endsWith(QStringLiteral(".pdf")));
}

} // namespace
