// The notch clipboard card: the tile's border per state, its preview per
// clip, the labels that change with the copied and marked states, clicks on
// the tile and the mark control, and the context menu.

#include "clipboard/ClipboardManagerThumbnailDecoder.h"
#include "clipboard/notch/NotchClipboardCard.h"
#include "clipboard/views/ClipboardViewsHarness.h"
#include "notch/tabs/views/NotchPressStyle.h"
#include "support/PressStyleCases.h"
#include "support/SteppedClock.h"

#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QMenu>
#include <QTest>

#include <QPointer>

#include <gtest/gtest.h>

using namespace pierlane;
using pierlane::testsupport::fileClip;
using pierlane::testsupport::imageClip;
using pierlane::testsupport::linkClip;
using pierlane::testsupport::textClip;

namespace notch_card_test {

// Tallies the callbacks a card fires, so a test can tell which action ran and that no other ran
// with it. The lambdas made by actions() hold a pointer to this object, so a Counts has to outlive
// the card built from it; the tests declare it before the card, which is then destroyed first.
struct Counts {
    int copies = 0;
    int details = 0;
    int removals = 0;
    int toggles = 0;
    // With `withToggle` false the toggleSelection callback stays unassigned, and a card built that
    // way is expected to have no mark control.
    NotchClipboardCard::Actions actions(bool withToggle = true)
    {
        NotchClipboardCard::Actions a;
        a.copy = [this] { ++copies; };
        a.details = [this] { ++details; };
        a.remove = [this] { ++removals; };
        if (withToggle)
            a.toggleSelection = [this] { ++toggles; };
        return a;
    }
};

} // namespace notch_card_test

using namespace notch_card_test;

TEST(NotchClipboardCard, TheBorderFollowsSelectionMarksAndContrast)
{
    struct Row {
        bool selected;
        bool marked;
        bool contrast;
        double opacity;
        double width;
    };
    for (const Row& row : {Row{false, false, false, 0.12, 1}, Row{false, false, true, 0.5, 1},
                           Row{true, false, false, 0.75, 1.5}, Row{false, true, false, 0.75, 1.5},
                           Row{true, true, false, 0.75, 1.5}, Row{true, true, true, 0.75, 1.5}}) {
        const auto border = NotchClipboardCard::border(row.selected, row.marked, row.contrast);
        EXPECT_DOUBLE_EQ(border.opacity, row.opacity);
        EXPECT_DOUBLE_EQ(border.width, row.width);
    }
}

// Checks the placeholder texts through the static functions first, then builds real cards to see
// which kind of preview each clip gets.
TEST(NotchClipboardCard, EachClipShowsItsPreview)
{
    struct Row {
        ClipboardManagerKind kind;
        qsizetype files;
        const char* symbol;
        const char* caption;
    };
    // The file row passes a count of zero, which still gives a numbered caption, "0 file(s)", and
    // not an empty one.
    for (const Row& row : {Row{ClipboardManagerKind::image, 0, "photo", "Image"},
                           Row{ClipboardManagerKind::link, 0, "link", "Link"},
                           Row{ClipboardManagerKind::file, 0, "doc", "0 file(s)"}}) {
        EXPECT_EQ(NotchClipboardCard::placeholderSymbol(row.kind), QString::fromLatin1(row.symbol));
        EXPECT_EQ(NotchClipboardCard::placeholderCaption(row.kind, row.files), QString::fromLatin1(row.caption));
    }
    // Handed to the three cards below, so it is declared ahead of them and destroyed after them.
    ClipboardManagerThumbnailDecoder decoder;
    Counts counts;
    NotchClipboardCard picture(imageClip(30, 20), false, counts.actions(), false, false, decoder);
    EXPECT_TRUE(picture.showsThumbnail());
    NotchClipboardCard text(textClip(QString(500, QLatin1Char('y'))), false, counts.actions(), false, false, decoder);
    EXPECT_FALSE(text.showsThumbnail());
    // The clip is 500 characters long, so 180 can come only from the card cutting its text.
    EXPECT_EQ(text.excerpt().size(), 180);
    NotchClipboardCard link(linkClip(QStringLiteral("https://example.org")), false, counts.actions(), false, false,
                            decoder);
    EXPECT_FALSE(link.showsThumbnail());
    // A link card has neither a decoded picture nor an excerpt, which sets it apart from both
    // cards above.
    EXPECT_TRUE(link.excerpt().isEmpty());
}

// Checks the labels a card has straight from its constructor. Copied changes the tile's name
// alone, and marked changes the mark control's name and description alone.
// TheTabsMarksChangeTheCardInPlace covers the same labels when they change later.
TEST(NotchClipboardCard, LabelsFollowTheCopiedAndMarkedStates)
{
    ClipboardManagerThumbnailDecoder decoder;
    struct Row {
        bool copied;
        bool marked;
        const char* tile;
        const char* mark;
        const char* value;
    };
    for (const Row& row : {Row{false, false, "Copy notes", "Select notes", "Not selected"},
                           Row{true, false, "Copied notes", "Select notes", "Not selected"},
                           Row{false, true, "Copy notes", "Deselect notes", "Selected"}}) {
        Counts counts;
        // Kept in a variable because the card's object name, checked below, is built from this
        // clip's id.
        const ClipboardManagerItem item = textClip(QStringLiteral("notes"));
        NotchClipboardCard card(item, row.copied, counts.actions(), false, row.marked, decoder);
        EXPECT_EQ(card.tile()->accessibleName(), QString::fromLatin1(row.tile));
        EXPECT_EQ(card.tile()->toolTip(), QStringLiteral("Click to copy · Drag to another app"));
        // The control is a pointer that can be null, as the bare card at the end shows, so this
        // stops the test before the lines below use it.
        ASSERT_TRUE(card.markControl());
        EXPECT_EQ(card.markControl()->accessibleName(), QString::fromLatin1(row.mark));
        EXPECT_EQ(card.markControl()->accessibleDescription(), QString::fromLatin1(row.value));
        // The control explains itself to screen readers through its name and description and shows
        // no tooltip, unlike the tile.
        EXPECT_TRUE(card.markControl()->toolTip().isEmpty());
        // The clip's id in the name lets a card be told from its neighbours, even when two clips
        // have the same text.
        EXPECT_EQ(card.objectName(), QStringLiteral("PierLane.Notch.Clipboard.Card.") + clipboardManagerIdText(item.id));
        // The card row counts on this width: 88 points and a gap of 5 make the 93-point step used
        // in NotchClipboardContentTest.cpp.
        EXPECT_EQ(card.width(), 88);
    }
    Counts counts;
    // Built as copied but without a toggle callback, so the missing mark control follows from the
    // callback and not from the card's state.
    NotchClipboardCard bare(textClip(QStringLiteral("notes")), true, counts.actions(false), false, false, decoder);
    EXPECT_FALSE(bare.markControl());
}

// One card goes through all the clicks in turn, so each count also shows that the earlier steps
// left nothing behind to fire again.
TEST(NotchClipboardCard, ClicksCopyToggleOrOpenTheMenu)
{
    ClipboardManagerThumbnailDecoder decoder;
    Counts counts;
    NotchClipboardCard card(textClip(QStringLiteral("notes")), false, counts.actions(), false, false, decoder);
    card.show();
    const QPoint middle = card.tile()->rect().center() - QPoint(10, 0);
    // QTest delivers a click straight to the widget it is given. Looking up the child under the
    // point sends the press where a real one would land, so the test fails if a child swallows it
    // before the tile can act.
    QWidget* source = card.tile()->childAt(middle);
    ASSERT_TRUE(source);
    // The position has to be in the coordinates of the widget that receives the event, hence the
    // mapping from the tile to the child.
    QTest::mouseClick(source, Qt::LeftButton, {}, source->mapFrom(card.tile(), middle));
    EXPECT_EQ(counts.copies, 1);
    QTest::mouseClick(source, Qt::LeftButton, Qt::ControlModifier, source->mapFrom(card.tile(), middle));
    EXPECT_EQ(counts.copies, 1) << "a Control-click opens the menu instead";
    // The Control-click has left the menu open; it is closed so that the next step starts from the
    // card alone.
    card.contextMenu()->hide();
    card.markControl()->click();
    EXPECT_EQ(counts.toggles, 1);
    // Still 1 after the mark control was pressed: marking a clip does not copy it as well.
    EXPECT_EQ(counts.copies, 1);

    QStringList entries;
    for (QAction* action : card.contextMenu()->actions())
        entries.append(action->text());
    // The order matters as much as the texts, because the steps below pick the entries by
    // position.
    EXPECT_EQ(entries, (QStringList{QStringLiteral("Copy original"), QStringLiteral("View details"),
                                    QStringLiteral("Remove from history")}));
    // Position 1 is "View details" and position 2 "Remove from history". Each must reach its own
    // callback, and a swap would show in the two counts.
    card.contextMenu()->actions().at(1)->trigger();
    card.contextMenu()->actions().at(2)->trigger();
    EXPECT_EQ(counts.details, 1);
    EXPECT_EQ(counts.removals, 1);
}

// Under reduced motion the hover is still recorded; it is only the lift that stays at 0.
TEST(NotchClipboardCard, HoveringLiftsTheCardUnlessMotionIsReduced)
{
    ClipboardManagerThumbnailDecoder decoder;
    for (bool reduce : {false, true}) {
        Counts counts;
        NotchClipboardCard card(textClip(QStringLiteral("x")), false, counts.actions(), false, false, decoder,
                                {reduce, false, {}});
        card.show();
        // Sent by hand, so the result does not depend on where the real pointer happens to be.
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(&card, &enter);
        EXPECT_TRUE(card.hovered());
        // Read straight after the event with no waiting, so the lift already has its full value of
        // 1 here.
        EXPECT_DOUBLE_EQ(card.lift(), reduce ? 0 : 1) << reduce;
    }
}

// A file clip's picture is reached through fileThumbnail(), which is null when the clip's address
// is not a local file. The accessible name is the last part of the first file's path, so
// /home/sam/Report.pdf reads as "Report.pdf".
TEST(NotchClipboardCard, AFileClipShowsItsFirstFilesPictureToScreenReaders)
{
    ClipboardManagerThumbnailDecoder decoder;
    struct Row {
        const char* name;
        QStringList urls;
        bool picture;
        // Not looked at when `picture` is false, since there is then no widget to carry a name.
        const char* label;
    };
    const Row rows[] = {
        {"one file", {QStringLiteral("file:///home/sam/Report.pdf")}, true, "Report.pdf"},
        {"the first of two", {QStringLiteral("file:///tmp/a.txt"), QStringLiteral("file:///tmp/b.txt")}, true, "a.txt"},
        {"refused: not a local file", {QStringLiteral("https://example.org/a.txt")}, false, ""},
    };
    for (const Row& row : rows) {
        Counts counts;
        NotchClipboardCard card(fileClip(row.urls), false, counts.actions(), false, false, decoder);
        // Must stop the test on a mismatch: the checks below dereference the pointer for each row
        // that expects a picture.
        ASSERT_EQ(card.fileThumbnail() != nullptr, row.picture) << row.name;
        if (!row.picture)
            continue;
        EXPECT_EQ(card.fileThumbnail()->accessibleName(), QString::fromLatin1(row.label)) << row.name;
        // Padded 3 points inside the 82 × 50 tile.
        EXPECT_EQ(card.fileThumbnail()->geometry(), QRect(3, 3, 76, 44)) << row.name;
        // The picture covers nearly the whole tile. Without this attribute it would receive the
        // presses itself, and they would not reach the tile that copies and drags.
        EXPECT_TRUE(card.fileThumbnail()->testAttribute(Qt::WA_TransparentForMouseEvents)) << row.name;
        // showsThumbnail() stays false for a file clip, so it cannot be used to ask whether a
        // file's picture is there.
        EXPECT_FALSE(card.showsThumbnail()) << row.name;
    }
}

// The host can supply its own preview widget through the look's fileThumbnail callback. The card
// is to call it once, for the first file, and not at all when the address is refused.
TEST(NotchClipboardCard, AFileClipShowsThePreviewItsHostMakesOfTheFirstValidFile)
{
    ClipboardManagerThumbnailDecoder decoder;
    const struct {
        const char* name;
        QStringList urls;
        // The addresses the callback is expected to receive, in order. An empty list means that it
        // must not be called.
        QList<QUrl> made;
    } rows[] = {
        {"the first of two", {QStringLiteral("file:///tmp/a.png"), QStringLiteral("file:///tmp/b.pdf")},
         {QUrl(QStringLiteral("file:///tmp/a.png"))}},
        {"refused: not a local file", {QStringLiteral("https://example.org/a.png")}, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QList<QUrl> made;
        // The widget belongs to its parent inside the card, so a plain pointer could dangle. This
        // one turns null if the card deletes the preview.
        QPointer<QWidget> preview;
        NotchClipboardCardLook look;
        // Records the address and builds an empty widget in the parent the card passes. It writes
        // to `made` and `preview` by reference, so both are declared before the card that holds
        // the callback.
        look.fileThumbnail = [&](const QUrl& url, QWidget* parent) {
            made.append(url);
            preview = new QWidget(parent);
            return preview.data();
        };
        Counts counts;
        NotchClipboardCard card(fileClip(row.urls), false, counts.actions(), false, false, decoder, look);
        card.show();
        // Two files went in for the first row but one address is expected: b.pdf must not cost a
        // preview that would not be shown.
        EXPECT_EQ(made, row.made);
        if (row.made.isEmpty())
            continue;
        ASSERT_TRUE(preview);
        // The preview fills the padded picture, which still names the file.
        EXPECT_EQ(preview->parentWidget(), card.fileThumbnail());
        // Relative to the padded picture and not to the tile, so it starts at 0, 0. The size is
        // the tile's less the padding on both sides: 82 − 6 = 76 and 50 − 6 = 44.
        EXPECT_EQ(preview->geometry(), QRect(0, 0, 76, 44));
        EXPECT_EQ(card.fileThumbnail()->accessibleName(), QStringLiteral("a.png"));
    }
}

// A single card goes through every row, so each step also shows that setState undoes what the row
// before it had set. The last row returns to the resting state.
TEST(NotchClipboardCard, TheTabsMarksChangeTheCardInPlace)
{
    ClipboardManagerThumbnailDecoder decoder;
    struct Row {
        bool copied;
        bool selected;
        bool marked;
        const char* tile;
        const char* mark;
        // The card's own description, which reads "Selected" for the keyboard highlight and for a
        // mark alike, while the mark control's name changes with the mark alone.
        const char* description;
    };
    Counts counts;
    NotchClipboardCard card(textClip(QStringLiteral("notes")), false, counts.actions(), false, false, decoder);
    for (const Row& row : {Row{true, false, false, "Copied notes", "Select notes", ""},
                           Row{false, true, false, "Copy notes", "Select notes", "Selected"},
                           Row{false, false, true, "Copy notes", "Deselect notes", "Selected"},
                           Row{false, false, false, "Copy notes", "Select notes", ""}}) {
        card.setState(row.copied, row.selected, row.marked);
        EXPECT_EQ(card.copied(), row.copied);
        EXPECT_EQ(card.selected(), row.selected);
        EXPECT_EQ(card.marked(), row.marked);
        EXPECT_EQ(card.tile()->accessibleName(), QString::fromLatin1(row.tile));
        EXPECT_EQ(card.markControl()->accessibleName(), QString::fromLatin1(row.mark));
        EXPECT_EQ(card.accessibleDescription(), QString::fromLatin1(row.description));
    }
}

// Runs the mark control through the shared table of press style cases, so the control has to match
// the same opacities, scales and brightnesses at the same moments as the style itself.
TEST(NotchClipboardCard, TheMarkControlEasesItsHoverAndPressLikeThePressStyle)
{
    // Time moves by step() here, so a value halfway through an easing can be compared exactly
    // instead of depending on how fast the test runs.
    testsupport::SteppedClock clock;
    ClipboardManagerThumbnailDecoder decoder;
    for (const testsupport::PressStyleCase& c : testsupport::pressStyleCases) {
        SCOPED_TRACE(c.name);
        notch_card_test::Counts counts;
        NotchClipboardCardLook look;
        look.reduceMotion = c.reduceMotion;
        look.increasedContrast = c.increasedContrast;
        NotchClipboardCard card(textClip(QStringLiteral("notes")), false, counts.actions(), false, false, decoder,
                                look);
        card.move(3000, 3000);
        card.show();
        QAbstractButton* mark = card.markControl();
        ASSERT_TRUE(mark);
        ASSERT_TRUE(card.markFeedback());
        // Set before the pointer enters, so a disabled case is disabled for the whole run and not
        // just from the middle of a hover.
        mark->setEnabled(c.enabled);
        QEnterEvent enter(QPointF(4, 4), QPointF(4, 4), QPointF(4, 4));
        QApplication::sendEvent(mark, &enter);
        // A press comes 200 after the hover began, and `c.at` then counts from the press. Without
        // a press `c.at` counts from the hover itself.
        if (c.press) {
            clock.step(200);
            QTest::mousePress(mark, Qt::LeftButton, {}, QPoint(4, 4));
        }
        clock.step(c.at);
        EXPECT_NEAR(card.markFeedback()->surfaceOpacity(), c.surface, 1e-5);
        EXPECT_NEAR(card.markOpacity(), c.opacity, 1e-5);
        EXPECT_NEAR(card.markFeedback()->scale(), c.scale, 1e-5);
        EXPECT_NEAR(card.markFeedback()->brightness(), c.brightness, 1e-5);
        // Pairs the press above, so no mouse button is left held down when the next case builds
        // its card.
        if (c.press)
            QTest::mouseRelease(mark, Qt::LeftButton, {}, QPoint(4, 4));
    }
}

// How many pixels of `area` in `picture` are drawn much lighter than the
// tile's fill: the excerpt's white ink.
int inkPixels(const QImage& picture, const QRect& area)
{
    // Brings the picture to one known 32-bit format, so the grey values below are read the same
    // way whatever was passed in.
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    // Keeps the reads inside the picture. An area wholly outside gives an empty rectangle, whose
    // bottom lies above its top, so the loops do not run and the count is 0.
    const QRect bounds = area.intersected(image.rect());
    int count = 0;
    // QRect's right and bottom are the last pixels inside it, hence `<=`.
    for (int y = bounds.top(); y <= bounds.bottom(); ++y)
        for (int x = bounds.left(); x <= bounds.right(); ++x)
            if (qGray(image.pixel(x, y)) > 110)
                ++count;
    return count;
}

TEST(NotchClipboardCard, TheExcerptKeepsOutFromUnderTheMarkControlsCircle)
{
    // A text clip long enough to fill every line of the tile, in each state
    // of the border, drawn without the mark control over it: no letter of
    // it lies where the mark's circle covers the tile.
    ClipboardManagerThumbnailDecoder decoder;
    // One unbroken word: every line breaks where the tile's width ends.
    const QString text(300, QLatin1Char('W'));
    struct Row {
        const char* name;
        bool selected;
        bool marked;
    };
    for (const Row& row : {Row{"resting", false, false}, Row{"selected", true, false}, Row{"marked", false, true}}) {
        SCOPED_TRACE(row.name);
        Counts counts;
        NotchClipboardCard card(textClip(text), false, counts.actions(), row.selected, row.marked, decoder);
        ASSERT_TRUE(card.markControl());
        // The circle: 22 points, inside the control's 3-point padding, in
        // the tile's coordinates.
        const QRect circle = QRect(card.markControl()->geometry().topLeft() + QPoint(3, 3), QSize(22, 22))
                                 .translated(-card.tile()->pos());
        // Without an overlap inkPixels would have nothing to read and would return 0, and the
        // check for no ink would pass without proving a thing.
        ASSERT_TRUE(card.tile()->rect().intersects(circle));
        // Over the notch's black, as the tile is seen.
        QImage tile(card.tile()->size(), QImage::Format_RGB32);
        // A new QImage holds undefined pixels, so it is filled before anything is drawn over it.
        // Passing DrawChildren alone also leaves out the window background, so the black stays
        // visible behind the tile.
        tile.fill(Qt::black);
        card.tile()->render(&tile, QPoint(), QRegion(), QWidget::DrawChildren);
        EXPECT_EQ(inkPixels(tile, circle), 0);
        // The excerpt is drawn: beside and below the circle.
        EXPECT_GT(inkPixels(tile, QRect(7, 7, circle.left() - 7, 16)), 0);
        // These two counts guard the zero above, since a tile that drew no text would pass it too.
        // The strip starts at bottom() + 4, which leaves three free rows of pixels under the
        // circle's square.
        EXPECT_GT(inkPixels(tile, QRect(circle.left(), circle.bottom() + 4, circle.width(), 14)), 0);
    }
}
