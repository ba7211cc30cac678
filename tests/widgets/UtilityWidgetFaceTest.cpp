// The one-action utility faces: what each shows from the kit, what a click
// runs, which kit changes repaint which face, and the line limits.
#include "widgets/UtilityWidgetFace.h"

#include "dock/model/DockStore.h"
#include "dock/model/DockStoreTestFixture.h"
#include "platform/memory/MemorySystemControls.h"
#include "widgets/kit/DockTrashIcon.h"
#include "widgets/kit/NativeTypography.h"
#include "widgets/kit/SymbolCatalog.h"
#include "widgets/UtilityCalculatorFace.h"
#include "widgets/UtilityOwnFaces.h"
#include "widgets/UtilityVolumeFace.h"
#include "widgets/WidgetView.h"
#include "widgets/utility/UtilityKit.h"
#include "support/UtilityServicesSupport.h"

#include <QClipboard>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QRegularExpression>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

// The clipboard takes ownership of the mime data, so it is not deleted here. Setting it replaces
// everything the clipboard held before, a picture included.
void putTextOnClipboard(const QString& text)
{
    auto* data = new QMimeData;
    data->setText(text);
    QGuiApplication::clipboard()->setMimeData(data);
}

// Puts image data alone on the clipboard, with no text format beside it, so a text operation finds
// nothing to work on while hasImage() is true.
void putPictureOnClipboard()
{
    auto* data = new QMimeData;
    QImage picture(4, 4, QImage::Format_ARGB32);
    // A QImage made from a size alone starts with undefined pixels, so it is filled before use.
    picture.fill(Qt::red);
    data->setImageData(picture);
    QGuiApplication::clipboard()->setMimeData(data);
}

// Builds a text face at the height of 54 that the fixed click point (4, 27) in these tests relies
// on. The result is null for a kind without a row. The face works on the caller's kit through a
// pointer, so the kit must outlive it, which the tests get by declaring the kit first.
std::unique_ptr<UtilityWidgetFace> makeFace(WidgetKind kind, UtilityKit& kit, double width = 160)
{
    const UtilityFaces::Spec* spec = UtilityFaces::spec(kind);
    if (!spec)
        return nullptr;
    auto face = std::make_unique<UtilityWidgetFace>(*spec, &kit, WidgetMetrics{54, width});
    // The face is sized by hand because it sits in no layout. It is not shown either, so a test
    // about appearing on screen has to call show() itself.
    face->resize(int(width), 54);
    return face;
}

} // namespace

// Looks each listed kind up again through spec(). If two rows shared a kind but had different
// views, the lookup could return only one of them and the comparison would fail for the other.
TEST(UtilityWidgetFaceTest, EveryTextFaceHasItsViewGlyphAndTap)
{
    const std::vector<UtilityFaces::Spec> rows = UtilityFaces::textRows();
    for (const UtilityFaces::Spec& row : rows) {
        SCOPED_TRACE(row.view.toStdString());
        EXPECT_EQ(UtilityFaces::spec(row.kind)->view, row.view) << "the kind finds its own row";
        EXPECT_TRUE(row.view.endsWith(QLatin1String("Widget")));
        EXPECT_FALSE(row.glyph.isEmpty());
        EXPECT_TRUE(bool(row.tap));
    }
    // A kind with a face of another family has no row here.
    EXPECT_EQ(UtilityFaces::spec(WidgetKind::clock), nullptr);
}

// Table test with a fresh kit and face for each case, so that a status left by one operation
// cannot pass for the outcome of the next. The clipboard is shared by the whole process and is
// therefore set again each time.
TEST(UtilityWidgetFaceTest, AClickRunsTheKindsOperationAndTheFaceShowsItsOutcome)
{
    struct Case {
        WidgetKind kind;
        const char* clip; // nullptr: a picture, no text
        const char* first;
        const char* second;
        // A null here goes with a null clip: the check made for it asks for an image, which a case
        // that starts from text would not have.
        const char* written; // the clipboard afterwards; nullptr: untouched
    };
    // The counts can be checked by hand: "two words" is 3 letters, a space and 5 letters, so 9
    // characters. "a\n" counts as 2 lines because the newline opens a second, empty one. "42" is
    // refused although it is a bare JSON number, and the clipboard then keeps it as it was.
    // Extracting links replaces the whole sentence by the link alone, while counting leaves the
    // text in place.
    const Case cases[] = {
        {WidgetKind::wordCount, "two words", "Word count", "2 words \u00b7 9 chars", "two words"},
        {WidgetKind::wordCount, nullptr, "Word count", "Clipboard empty", nullptr},
        {WidgetKind::caseFold, "abc", "Case fold", "Uppercased", "ABC"},
        {WidgetKind::trimClip, "  a  ", "Trim clip", "Trimmed", "a"},
        // The JSON itself is never shown, only that it was copied.
        {WidgetKind::jsonPretty, "{\"a\":1}", "Pretty JSON", "Copied pretty JSON", "{\n  \"a\" : 1\n}"},
        {WidgetKind::jsonPretty, "42", "Pretty JSON", "Not JSON", "42"},
        // The line count is the first line, over its caption.
        {WidgetKind::lineCount, "a\n", "2 lines", "Clipboard lines", "a\n"},
        {WidgetKind::lineCount, nullptr, "Clipboard empty", "Clipboard lines", nullptr},
        // A link that is no web link keeps the fallback title.
        {WidgetKind::cleanLink, "mailto:someone@example.com", "Clean copied link", "Strips tracking query items",
         "mailto:someone@example.com"},
        {WidgetKind::cleanLink, "https://example.com/a?utm_source=x", "https://example.com/a",
         "Strips tracking query items", "https://example.com/a"},
        {WidgetKind::extractURLs, "see https://a.example now", "Extract URLs", "1 link", "https://a.example"},
    };
    for (const Case& c : cases) {
        // A null clip needs its own words here, since appending a null character pointer to a
        // std::string is undefined.
        SCOPED_TRACE(std::string(title(c.kind).toStdString()) + " / " + (c.clip ? c.clip : "(picture)"));
        UtilityKit kit;
        auto face = makeFace(c.kind, kit);
        ASSERT_TRUE(face);
        // This has to come before the click, which reads whatever the clipboard holds at that
        // moment. The picture branch also clears away the text of the case before.
        if (c.clip)
            putTextOnClipboard(QString::fromUtf8(c.clip));
        else
            putPictureOnClipboard();
        // The lines are read straight after the click with no waiting, so these operations must
        // finish, and the face must take up the result, before the click returns.
        QTest::mouseClick(face.get(), Qt::LeftButton, {}, QPoint(4, 27));
        EXPECT_EQ(face->lines().first, QString::fromUtf8(c.first));
        EXPECT_EQ(face->lines().second, QString::fromUtf8(c.second));
        if (c.written)
            EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8(c.written));
        else
            EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->hasImage()) << "the picture stays";
        // The accessible name follows the first line, whatever that line currently says. For the
        // line count it is therefore the result itself, such as "2 lines", and not a fixed title.
        EXPECT_EQ(face->accessibleName(), face->lines().first);
    }
}

// All three faces share one kit, so a change in it can reach each of them. Only the face whose own
// lines come out different may ask for a repaint. None of them is shown, which is why requests are
// counted and not paint events.
TEST(UtilityWidgetFaceTest, OnlyTheFacesWhoseLinesChangeRepaint)
{
    UtilityKit kit;
    auto words = makeFace(WidgetKind::wordCount, kit);
    auto base64 = makeFace(WidgetKind::base64, kit);
    auto lines = makeFace(WidgetKind::lineCount, kit);
    putTextOnClipboard(QStringLiteral("one two"));
    QTest::mouseClick(words.get(), Qt::LeftButton, {}, QPoint(4, 27));
    EXPECT_EQ(words->repaintRequests(), 1);
    EXPECT_EQ(base64->repaintRequests(), 0) << "another status changed, not this one";
    EXPECT_EQ(lines->repaintRequests(), 0);
    // The same outcome again publishes nothing new for the face.
    QTest::mouseClick(words.get(), Qt::LeftButton, {}, QPoint(4, 27));
    // The clipboard still holds "one two", so the second tap arrives at 2 words and 7 characters
    // again and the count stays at 1.
    EXPECT_EQ(words->repaintRequests(), 1);
}

TEST(UtilityWidgetFaceTest, AStillPictureIsNeverActedOn)
{
    UtilityKit kit;
    auto face = makeFace(WidgetKind::caseFold, kit);
    WidgetEnvironment still;
    // The snapshot flag marks a face that is drawn as a picture. It is set before the click,
    // because the click must find it in place to be ignored.
    still.widgetSnapshot = true;
    face->setEnvironment(still);
    putTextOnClipboard(QStringLiteral("abc"));
    QTest::mouseClick(face.get(), Qt::LeftButton, {}, QPoint(4, 27));
    // A tap that ran would have left "ABC" here. The lower-case text shows that the operation did
    // not run, and the untouched caption below shows that no status was published either.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("abc"));
    EXPECT_EQ(face->lines().second, QStringLiteral("Toggle case"));
}

TEST(UtilityWidgetFaceTest, LineLimitsEndInAnEllipsisOnlyWhereTheLayoutLimits)
{
    const QFont font = NativeTypography::caption();
    const QString longText = QStringLiteral("a-long-slug-made-of-many-words-that-cannot-fit-into-a-narrow-widget-at-all");
    // The last argument is the line limit, and 0 means no limit. With a limit of 1 the text that
    // does not fit in 80 pixels is cut and ends in U+2026; without a limit it goes on to further
    // lines and gets no ellipsis.
    const QStringList clipped = UtilityWidgetFace::layoutLines(longText, font, 80, 1);
    ASSERT_EQ(clipped.size(), 1);
    EXPECT_TRUE(clipped.first().endsWith(QChar(0x2026)));
    const QStringList wrapped = UtilityWidgetFace::layoutLines(QStringLiteral("words that wrap onto more lines"), font, 60, 0);
    EXPECT_GT(wrapped.size(), 1);
    for (const QString& line : wrapped)
        EXPECT_FALSE(line.endsWith(QChar(0x2026)));
    // Empty text gives an empty list and not one blank line, so it takes up no height in a layout
    // that counts lines.
    EXPECT_TRUE(UtilityWidgetFace::layoutLines(QString(), font, 80, 0).isEmpty()) << "no placeholder for empty";

    // Each layout limits particular lines. The value has the meaning it has in layoutLines, so a
    // limit of 0, as for the first line of the standard layout, lets the text wrap freely.
    EXPECT_EQ(UtilityWidgetFace::secondLineLimit(UtilityFaces::Layout::statusClipped), 1);
    EXPECT_EQ(UtilityWidgetFace::firstLineLimit(UtilityFaces::Layout::valueClipped), 1);
    EXPECT_EQ(UtilityWidgetFace::firstLineLimit(UtilityFaces::Layout::standard), 0);
    // The readout font grows with the height of the face: 15 pixels at 54 and 18 at 70. Comparing
    // pixel sizes keeps the result independent of the screen's resolution.
    EXPECT_EQ(UtilityWidgetFace::readoutFont(font, 54).pixelSize(), 15);
    EXPECT_EQ(UtilityWidgetFace::readoutFont(font, 70).pixelSize(), 18);
}

TEST(UtilityWidgetFaceTest, TheLockAndNetworkFacesKeepTheirCaptionsShortAtTheirDockWidths)
{
    // The title is 11 points and the caption the 10-point caption font: as
    // pixels, whatever the screen's font resolution. At the widths the dock
    // gives these faces by default (the frame less 8 points a side), the
    // title stays one line and the caption takes at most two.
    struct Case {
        WidgetKind kind;
        double frameWidth;
    };
    // Taking 8 points off each side leaves the lock face 104 points wide and the network face 124.
    const Case cases[] = {{WidgetKind::lockScreen, 120}, {WidgetKind::network, 140}};
    UtilityKit kit;
    for (const Case& c : cases) {
        SCOPED_TRACE(rawValue(c.kind).toStdString());
        auto face = makeFace(c.kind, kit, c.frameWidth - 2 * 8);
        ASSERT_TRUE(face);
        EXPECT_EQ(face->titleFont().pixelSize(), 11);
        EXPECT_EQ(face->statusFont().pixelSize(), 10);
        // Text gets only what the glyph and the gap after it leave over. The lines are laid out
        // without a limit, so a caption that is too long shows up as a count above 2 and is not
        // cut to size first.
        const double textWidth = face->width() - UtilityWidgetFace::glyphSize - UtilityWidgetFace::spacing;
        const QStringList title = UtilityWidgetFace::layoutLines(face->lines().first, face->titleFont(), textWidth, 0);
        const QStringList caption =
            UtilityWidgetFace::layoutLines(face->lines().second, face->statusFont(), textWidth, 0);
        EXPECT_EQ(title.size(), 1) << title.join(QLatin1Char('|')).toStdString();
        EXPECT_LE(caption.size(), 2) << caption.join(QLatin1Char('|')).toStdString();
    }
}

// GoogleTest does not allow TEST and TEST_F in one suite, so the tests that need a dock store have
// a suite of their own through this empty fixture.
class UtilityWidgetFaceFrameTest : public DockStoreFixture {};

namespace {

// The rows of `picture` that hold ink (any pixel not fully clear).
std::vector<int> inkedRows(const QImage& picture)
{
    // Rows are added from top to bottom and at most once each, so front() is the highest inked row
    // and back() the lowest. A fully clear picture gives an empty list, which a caller must rule
    // out before using either.
    std::vector<int> rows;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            // Any alpha above zero counts, so the faint edge pixels of antialiased text are ink as
            // well.
            if (qAlpha(picture.pixel(x, y)) > 0) {
                rows.push_back(y);
                break;
            }
        }
    }
    return rows;
}

} // namespace

TEST_F(UtilityWidgetFaceFrameTest, AFaceFitsItsLinesToItsHeightAndKeepsItsTitleInside)
{
    // After a tap on a system without Wi-Fi control the network face says so
    // under its title: three lines of caption at its default width, more
    // than the face holds under its title inside the 8 points it keeps above
    // and below its lines on the dock's default height.
    auto store = makeStore();
    // Puts the utility services on top of this store. Their kit is the one the widget view's face
    // works with, so the controls set on it below decide what the tap reports.
    const UtilityServicesOver utility(*store);
    auto controls = std::make_shared<MemorySystemControls>();
    controls->setAvailable(MemorySystemControls::Facility::wifi, false);
    // The controls without Wi-Fi are in place before the view is made and tapped, so the tap can
    // only end in the "not available" caption.
    utility.utilities()->setSystemControls(controls);
    WidgetView view(*store, utility.services(), DockWidget::create(WidgetKind::network), defaultWidth(WidgetKind::network));
    view.resize(view.sizeHint());
    auto* face = qobject_cast<UtilityWidgetFace*>(view.faceView());
    ASSERT_NE(face, nullptr);
    // This face gets its height from the view's size hint, so the middle is worked out here and
    // not taken as 27.
    QTest::mouseClick(face, Qt::LeftButton, {}, QPoint(4, face->height() / 2));
    // The answer may arrive after the click has returned. Everything below measures this long
    // caption, so the test stops here if it never appears.
    ASSERT_TRUE(waitUntil([&] { return face->lines().second.contains(QStringLiteral("not available")); }))
        << face->lines().second.toStdString();
    const double textWidth = face->width() - UtilityWidgetFace::glyphSize - UtilityWidgetFace::spacing;
    // Guards the rest of the test: if the caption fitted in two lines, nothing would need cutting
    // and the ellipsis expected below would be missing for a good reason.
    ASSERT_GT(UtilityWidgetFace::layoutLines(face->lines().second, face->statusFont(), textWidth, 0).size(), 2)
        << "the caption is long enough to need cutting";

    // Fits the lines to the real height of the face. The title must come back whole as a single
    // line, and the caption must give way: it keeps at least one line, and the last one it keeps
    // carries the ellipsis.
    const UtilityWidgetFace::FittedLines fitted = UtilityWidgetFace::fitLines(
        face->lines(), face->titleFont(), face->statusFont(), face->spec().layout, textWidth, face->height());
    EXPECT_EQ(fitted.first, QStringList{face->lines().first});
    ASSERT_FALSE(fitted.second.isEmpty()) << "the caption keeps what room there is";
    EXPECT_TRUE(fitted.second.last().endsWith(QChar(0x2026))) << fitted.second.join(QLatin1Char('|')).toStdString();

    // Drawn into a picture with room above and below the face: the title's
    // ink starts below the face's top padding, and nothing but the tips of
    // the last line's descenders reaches into the bottom padding.
    ASSERT_LT(face->height(), 70);
    const int padding = 8;
    const int margin = 30;
    // The picture is 30 rows taller than the face at either end, so ink that leaves the face is
    // caught and measured and not clipped at the edge. A face 54 high covers rows 30 to 83.
    QImage picture(face->width(), face->height() + 2 * margin, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    {
        // The inner block destroys the painter, which ends the painting before the pixels are
        // read.
        QPainter painter(&picture);
        // The glyph is drawn by a callback. An empty one is passed so that the ink found below
        // comes from the text alone.
        UtilityWidgetFace::paintFace(painter, QRectF(0, margin, face->width(), face->height()), face->lines(),
                                     face->titleFont(), face->statusFont(), face->spec().layout, true,
                                     [](QPainter&, const QRectF&) {});
    }
    const std::vector<int> rows = inkedRows(picture);
    ASSERT_FALSE(rows.empty());
    // With a face 54 high, the first ink may appear at row 38 at the earliest. The lowest allowed
    // row is 30 + 54 - 8 + 1 = 77, while the bottom padding begins at row 76, so descenders may
    // reach two rows into it.
    EXPECT_GE(rows.front(), margin + padding) << "the title's ink starts in the padding or above the face";
    EXPECT_LE(rows.back(), margin + face->height() - padding + 1) << "a line hangs into the padding";
}

TEST_F(UtilityWidgetFaceFrameTest, TheWidgetFrameShowsTheFaceAndItDrawsItsLines)
{
    auto store = makeStore();
    const UtilityServicesOver utility(*store);
    DockWidget widget = DockWidget::create(WidgetKind::hashClip);
    // Goes through the whole widget frame and not makeFace(), so this also covers that the frame
    // picks the utility face for the kind and gives it the view's name as its object name.
    WidgetView view(*store, utility.services(), widget, 170);
    auto* face = qobject_cast<UtilityWidgetFace*>(view.faceView());
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->objectName(), QStringLiteral("HashClipWidget"));
    view.resize(170, int(view.widgetHeight()));
    const QImage picture = view.grab().toImage();
    // Some ink of the title and the glyph lands inside the face.
    int inked = 0;
    // QRect's right() and bottom() are the last pixels inside the rectangle, so the loops run up
    // to and including them.
    const QRect area = face->geometry();
    // Takes the background colour from just inside the top right corner. Any pixel that differs
    // from it counts as drawn, soft text edges included.
    const QColor backing = picture.pixelColor(area.right() - 1, area.top() + 1);
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            inked += picture.pixelColor(x, y) != backing;
    EXPECT_GT(inked, 40);
}

TEST(UtilityWidgetFaceTest, ReadoutFacesRefreshOnAppearAndTheTimelineRunsOnlyWhileLive)
{
    UtilityKit kit(true);
    // A preview kit keeps its samples: appearing asks, and nothing changes.
    auto load = makeFace(WidgetKind::loadAvg, kit);
    // The sample is read before the face is shown, so that the comparison afterwards would notice
    // if appearing had changed it.
    const QString sample = kit.loadAverage();
    load->show();
    EXPECT_EQ(load->lines().first, sample);
    EXPECT_EQ(load->lines().second, QStringLiteral("1-min load"));

    auto week = makeFace(WidgetKind::weekNumber, kit);
    EXPECT_EQ(week->lines().first, UtilityKit::weekNumber(QDate::currentDate()));
    EXPECT_FALSE(week->timelineRunning()) << "not on screen";
    week->show();
    EXPECT_TRUE(week->timelineRunning());
    WidgetEnvironment paused;
    // Being on screen is not enough: the timeline also needs a live environment. Putting the
    // default environment back must start it again without another show(), since the face never
    // left the screen.
    paused.widgetLive = false;
    week->setEnvironment(paused);
    EXPECT_FALSE(week->timelineRunning());
    week->setEnvironment(WidgetEnvironment());
    EXPECT_TRUE(week->timelineRunning());
    week->hide();
    EXPECT_FALSE(week->timelineRunning());
    // The load face is still shown and was never paused, so its stopped timeline can only come
    // from its kind.
    EXPECT_FALSE(load->timelineRunning()) << "a face without a timeline never runs one";
}

// Two taps in a row on one face must give two different values, so the identifier is made at each
// tap and not once for the face.
TEST(UtilityWidgetFaceTest, EachUUIDTapCopiesANewLowerCaseIdentifier)
{
    UtilityKit kit;
    auto face = makeFace(WidgetKind::uuidMake, kit);
    QTest::mouseClick(face.get(), Qt::LeftButton, {}, QPoint(4, 27));
    const QString first = face->lines().second;
    QTest::mouseClick(face.get(), Qt::LeftButton, {}, QPoint(4, 27));
    const QString second = face->lines().second;
    EXPECT_NE(first, second);
    // 32 hexadecimal digits and 4 hyphens make 36 characters. QUuid's default text form adds
    // braces, which would make it 38.
    EXPECT_EQ(second.size(), 36);
    EXPECT_EQ(second, second.toLower());
    // fromString() returns a null identifier for text it cannot parse, so this checks the form and
    // not just the length.
    EXPECT_FALSE(QUuid::fromString(second).isNull());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), second);
    EXPECT_EQ(kit.latestClip(), second);
}

TEST(UtilityWidgetFaceTest, LocalAddressPlaceholderIsNeverCopiedOverTheClipboard)
{
    UtilityKit kit;
    auto face = makeFace(WidgetKind::localIP, kit);
    // A fresh kit holds only the placeholder as its address. This is asserted first because with a
    // real address the tap would have something to copy and the test would not reach the case it
    // is about.
    ASSERT_EQ(kit.localAddress(), QStringLiteral("No address"));
    putTextOnClipboard(QStringLiteral("keep me"));
    QTest::mouseClick(face.get(), Qt::LeftButton, {}, QPoint(4, 27));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("keep me"));
}

TEST(UtilityWidgetFaceTest, ThePortsFaceIsAMenuOfTheListeners)
{
    UtilityKit kit(true);
    auto face = makeFace(WidgetKind::ports, kit);
    std::unique_ptr<QMenu> menu = face->makeMenu();
    ASSERT_TRUE(menu);
    QStringList texts;
    // Separators have no text of their own here, so they are written as "--" to let one list
    // comparison check both the entries and their order.
    for (QAction* action : menu->actions())
        texts.append(action->isSeparator() ? QStringLiteral("--") : action->text());
    // The expected entries come from the kit itself. When it lists no listeners, a single row with
    // the ports status stands in for them, so the menu never opens with nothing above the
    // separator.
    QStringList expected = kit.listeningPorts();
    if (expected.isEmpty())
        expected.append(kit.portsStatus());
    expected << QStringLiteral("--") << QStringLiteral("Refresh");
    EXPECT_EQ(texts, expected);
    EXPECT_FALSE(menu->actions().first()->isEnabled()) << "the listeners are shown, not acted on";
    // A kind that acts on a tap has no menu to offer, and makeMenu() says so with null.
    EXPECT_EQ(makeFace(WidgetKind::wordCount, kit)->makeMenu(), nullptr);
}

TEST(UtilityWidgetFaceTest, TwoStateFacesFollowTheirFlagAndTheGlowPulsesOnlyWhileOnAndShown)
{
    UtilityKit kit(true);
    kit.setSystemControls(std::make_shared<MemorySystemControls>());
    auto awake = makeFace(WidgetKind::stayAwake, kit);
    auto mic = makeFace(WidgetKind::muteMic, kit);
    ASSERT_FALSE(kit.stayAwake());
    EXPECT_EQ(awake->lines().glyph, QStringLiteral("cup.and.saucer"));
    EXPECT_EQ(awake->lines().accent, UtilityFaces::Accent::secondary);
    EXPECT_EQ(awake->lines().first, QStringLiteral("Stay awake"));
    EXPECT_EQ(awake->lines().second, QStringLiteral("Display can sleep"));
    // The microphone's live state is green, not grey.
    const bool muted = kit.micMuted();
    EXPECT_EQ(mic->lines().accent, muted ? UtilityFaces::Accent::orange : UtilityFaces::Accent::green);
    EXPECT_EQ(mic->lines().first, muted ? QStringLiteral("Mic muted") : QStringLiteral("Mic live"));

    // The glow needs three things at once: the state is on, the face is shown, and motion is
    // allowed. The steps below take them away and give them back one at a time.
    awake->show();
    EXPECT_FALSE(awake->glowRunning()) << "no glow while off";
    // The change is made on the kit and not by a click, so this shows that the face follows its
    // kit whoever changes it.
    kit.setStayAwake(true);
    EXPECT_EQ(awake->lines().glyph, QStringLiteral("cup.and.saucer.fill"));
    EXPECT_EQ(awake->lines().first, QStringLiteral("Staying awake"));
    EXPECT_EQ(awake->lines().second, QStringLiteral("Display sleep blocked"));
    EXPECT_TRUE(awake->glowRunning());
    awake->hide();
    EXPECT_FALSE(awake->glowRunning()) << "nothing moves off screen";
    // The face is shown again first, so that the glow's stop below is due to reduced motion and
    // not to the face still being hidden.
    awake->show();
    WidgetEnvironment still;
    still.reduceMotion = true;
    awake->setEnvironment(still);
    EXPECT_FALSE(awake->glowRunning());
    EXPECT_DOUBLE_EQ(awake->glowStrength(), 1.0) << "a still glow at full strength";
    QTest::mouseClick(awake.get(), Qt::LeftButton, {}, QPoint(4, 27));
    EXPECT_FALSE(kit.stayAwake()) << "a click asks for the opposite";
    // With motion reduced the strength still follows the state: full while on, zero once the click
    // has switched it off.
    EXPECT_DOUBLE_EQ(awake->glowStrength(), 0.0);
}

TEST(UtilityWidgetFaceTest, TheAwakeFacesSayWhenStayingAwakeCannotBeHad)
{
    struct Case {
        // One flag sets up both ways to fail. False takes the inhibitor away altogether; true
        // keeps it but makes every change to it fail, so the two cases must give different
        // messages.
        bool available;
        const char* awakeLine;      // the Stay awake face's second line after a tap
        const char* caffeinateLine; // the Caffeinate face's status after a tap
    };
    const Case cases[] = {
        {false, "Staying awake is not available on this system", "Not available on this system"},
        {true, "Could not keep the display awake", "Failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.available ? "the hold is refused" : "no inhibitor at all");
        UtilityKit kit;
        auto controls = std::make_shared<MemorySystemControls>();
        // Both calls use the same flag on purpose: a failing change matters only where the
        // inhibitor exists, so the case without one leaves that setting off.
        controls->setAvailable(MemorySystemControls::Facility::inhibitor, c.available);
        controls->setChangeFails(MemorySystemControls::Facility::inhibitor, c.available);
        kit.setSystemControls(controls);
        auto awake = makeFace(WidgetKind::stayAwake, kit);
        auto caffeinate = makeFace(WidgetKind::caffeinate, kit);
        QTest::mouseClick(awake.get(), Qt::LeftButton, {}, QPoint(4, 27));
        EXPECT_FALSE(kit.stayAwake());
        EXPECT_EQ(awake->lines().first, QStringLiteral("Stay awake"));
        EXPECT_EQ(awake->lines().second, QString::fromUtf8(c.awakeLine));
        // The two faces put the failure in different places. The Caffeinate face shows its status
        // on the first line, while the Stay awake face keeps its title there and explains itself
        // on the second.
        QTest::mouseClick(caffeinate.get(), Qt::LeftButton, {}, QPoint(4, 27));
        EXPECT_EQ(caffeinate->lines().first, QString::fromUtf8(c.caffeinateLine));
    }
    // Once the hold is had, the face shows the awake state and no failure.
    UtilityKit kit;
    auto controls = std::make_shared<MemorySystemControls>();
    controls->setAvailable(MemorySystemControls::Facility::inhibitor, false);
    kit.setSystemControls(controls);
    auto awake = makeFace(WidgetKind::stayAwake, kit);
    QTest::mouseClick(awake.get(), Qt::LeftButton, {}, QPoint(4, 27));
    // The kit shares these controls, so the facility comes back without setting them again. The
    // next tap has to try afresh and not remember the earlier failure.
    controls->setAvailable(MemorySystemControls::Facility::inhibitor, true);
    QTest::mouseClick(awake.get(), Qt::LeftButton, {}, QPoint(4, 27));
    EXPECT_TRUE(kit.stayAwake());
    EXPECT_EQ(awake->lines().second, QStringLiteral("Display sleep blocked"));
    // Exactly one hold: the refused first tap left none behind, and the second took only one.
    EXPECT_EQ(controls->heldIdle().size(), 1);
}

TEST_F(UtilityWidgetFaceFrameTest, TheAppearanceFaceCyclesTheDocksThemeAndShowsIt)
{
    auto store = makeStore();
    const UtilityServicesOver utility(*store);
    WidgetView view(*store, utility.services(), DockWidget::create(WidgetKind::appearanceToggle), 170);
    auto* face = qobject_cast<UtilityWidgetFace*>(view.faceView());
    ASSERT_NE(face, nullptr);
    QStringList seen;
    // Four readings go once round the three themes and back to the first. The title is read before
    // each click, so what the last click leads to is not looked at.
    for (int i = 0; i < 4; ++i) {
        seen.append(face->lines().first);
        QTest::mouseClick(face, Qt::LeftButton, {}, QPoint(4, 20));
    }
    // Whatever it starts on, the titles go round system, light, dark.
    const QStringList order{QStringLiteral("System"), QStringLiteral("Light"), QStringLiteral("Dark")};
    // indexOf() gives -1 for an unknown title, which would make a bad index below, so the test
    // stops first. Starting on Light, the index is 1 and the titles expected are Light, Dark,
    // System, Light.
    const qsizetype start = order.indexOf(seen.first());
    ASSERT_GE(start, 0) << seen.first().toStdString();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(seen[i], order[(start + i) % 3]);
    EXPECT_EQ(face->lines().second, QStringLiteral("Cycle dock theme"));
}

TEST(UtilityWidgetFaceTest, TheEjectFaceReadsTheVolumesWhenItComesOnScreen)
{
    UtilityKit kit;
    int readings = 0;
    QList<utilityFileSnapshot::Disk> disks;
    // Replaces the kit's source of volumes by one that counts its calls and returns whatever the
    // list holds at that time, so the test can fill the list later.
    kit.readoutSources.disks = [&readings, &disks] {
        ++readings;
        return disks;
    };
    auto face = makeFace(WidgetKind::ejectDisks, kit);
    EXPECT_EQ(face->lines().accent, UtilityFaces::Accent::secondary);
    EXPECT_EQ(face->lines().second, QStringLiteral("Tap to eject"));
    // The list is filled after the face was made and before it is shown, so a title of "2 disks"
    // can only come from a reading that showing it set off.
    disks = {{QUrl::fromLocalFile(QStringLiteral("/media/u/USB")), QStringLiteral("USB"), QStringLiteral("/dev/sdb1")},
             {QUrl::fromLocalFile(QStringLiteral("/media/u/Card")), QStringLiteral("Card"), QStringLiteral("/dev/sdc1")}};
    face->show();
    ASSERT_TRUE(waitUntil([&] { return face->lines().first == QStringLiteral("2 disks"); }))
        << face->lines().first.toStdString();
    EXPECT_EQ(face->lines().accent, UtilityFaces::Accent::orange);
    // The title counts the disks, and the second line names the first of them.
    EXPECT_EQ(face->lines().second, QStringLiteral("USB"));
    // Exactly one reading in all: making the face asked for none, and appearing asked once.
    EXPECT_EQ(readings, 1);
}

TEST(UtilityWidgetFaceTest, TheVolumeFaceShowsAndSetsWhatTheSoundServerReports)
{
    UtilityKit kit;
    auto controls = std::make_shared<MemorySystemControls>();
    kit.setSystemControls(controls);
    const UtilityFaces::Spec* spec = UtilityFaces::spec(WidgetKind::volume);
    ASSERT_NE(spec, nullptr);
    // The factory hands over a bare pointer, which the unique_ptr takes into ownership. The cast
    // pointer below only borrows the face and must not outlive it.
    std::unique_ptr<QWidget> made(makeOwnUtilityFace(*spec, &kit, WidgetMetrics{54, 180}));
    auto* face = qobject_cast<UtilityVolumeFace*>(made.get());
    ASSERT_NE(face, nullptr);

    // The slider counts in thousandths, so 420 is 42 % at the sound server and 0.42 in the kit.
    // The kit's value is a floating-point number and is compared with a small tolerance.
    face->slider()->setValue(420);
    ASSERT_TRUE(waitUntil([&] { return controls->state().output.percent == 42; }));
    EXPECT_TRUE(waitUntil([&] { return std::abs(kit.volume() - 0.42) < 1e-9; }));
    EXPECT_EQ(face->slider()->value(), 420);
    face->speaker()->click();
    ASSERT_TRUE(waitUntil([&] { return kit.muted(); }));
    // The button's name tells what a click would do next, so it reads "Unmute" while the sound is
    // muted.
    EXPECT_EQ(face->speaker()->accessibleName(), QStringLiteral("Unmute"));

    // A server that refuses keeps the slider where the server still is.
    controls->setChangeFails(MemorySystemControls::Facility::output, true);
    face->slider()->setValue(900);
    // Waits the full half second in the good case, since the kit's volume must never become 0.9.
    // Only then is the slider expected back at 420.
    EXPECT_FALSE(waitUntil([&] { return std::abs(kit.volume() - 0.9) < 1e-9; }, 500));
    EXPECT_TRUE(waitUntil([&] { return face->slider()->value() == 420; }));

    // Zero volume gets the crossed-out speaker even when nothing is muted, because there is
    // nothing to hear either way.
    const struct {
        double volume;
        bool muted;
        const char* symbol;
    } symbols[] = {{0.5, false, "speaker.wave.2"}, {0.5, true, "speaker.slash"}, {0.0, false, "speaker.slash"}};
    for (const auto& row : symbols)
        EXPECT_EQ(UtilityVolumeFace::speakerSymbol(row.volume, row.muted), QString::fromLatin1(row.symbol));
}

TEST(UtilityWidgetFaceTest, AClickOnTheVolumeTrackPutsTheKnobThere)
{
    UtilityKit kit;
    auto controls = std::make_shared<MemorySystemControls>();
    kit.setSystemControls(controls);
    const UtilityFaces::Spec* spec = UtilityFaces::spec(WidgetKind::volume);
    ASSERT_NE(spec, nullptr);
    std::unique_ptr<QWidget> made(makeOwnUtilityFace(*spec, &kit, WidgetMetrics{54, 180}));
    auto* face = qobject_cast<UtilityVolumeFace*>(made.get());
    ASSERT_NE(face, nullptr);
    // The click point is worked out from the slider's real width, so the face needs a size and
    // must be shown for its layout to place the slider.
    face->resize(180, 54);
    face->show();
    QSlider* slider = face->slider();
    ASSERT_GT(slider->width(), 100);
    slider->setValue(500);
    // Waiting for the starting volume to settle keeps a late report of 0.5 from being mixed up
    // with the effect of the click.
    ASSERT_TRUE(waitUntil([&] { return std::abs(kit.volume() - 0.5) < 1e-9; }));

    // Three quarters along the track: the volume goes to about 75 %, not one
    // step from where it was.
    const int y = slider->height() / 2;
    QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(slider->width() * 3 / 4, y));
    // Waits for a clear move away from 0.5 first, then checks where it landed. The margin of 0.06
    // allows for the knob's own width, which keeps a position on the track from matching the value
    // exactly.
    ASSERT_TRUE(waitUntil([&] { return std::abs(kit.volume() - 0.5) > 0.1; }));
    EXPECT_NEAR(kit.volume(), 0.75, 0.06);
    EXPECT_NEAR(controls->state().output.percent, 75, 6);
    // The press and release must leave the slider let go, not held as if a drag were still under
    // way.
    EXPECT_FALSE(slider->isSliderDown());

    // And back to a quarter.
    QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(slider->width() / 4, y));
    ASSERT_TRUE(waitUntil([&] { return kit.volume() < 0.5; }));
    EXPECT_NEAR(kit.volume(), 0.25, 0.06);
    // The same margin as for the volume, on the slider's scale of a thousand: 0.06 is 60 steps.
    EXPECT_NEAR(slider->value(), 250, 60);
}

TEST(UtilityWidgetFaceTest, TheTrashFaceSaysWhyTheTrashCouldNotBeShown)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // The home trash lies under XDG_DATA_HOME, so pointing that at a temporary directory keeps the
    // test away from the user's own trash. It is set before the kit is made and restored when the
    // test ends.
    ScopedEnvironment data("XDG_DATA_HOME", root.filePath(QStringLiteral("data")).toUtf8());
    UtilityKit kit;
    // Neither gio nor xdg-open is installed.
    kit.programs.gio.clear();
    // With both programs cleared the kit has nothing left to open the trash with, and the reason
    // it gives names the opener.
    kit.programs.opener.clear();
    auto face = makeFace(WidgetKind::trash, kit);
    EXPECT_EQ(face->lines().second, QStringLiteral("File manager trash"));
    std::unique_ptr<QMenu> menu = face->makeMenu();
    ASSERT_TRUE(menu);
    ASSERT_FALSE(menu->actions().isEmpty());
    menu->actions().first()->trigger();
    // The reason takes the place of the caption on the second line. It may come after the trigger
    // has returned, hence the wait.
    EXPECT_TRUE(waitUntil([&] {
        return face->lines().second
            == QStringLiteral("Could not open the Trash: xdg-open, which opens folders in the file manager, is not installed.");
    })) << face->lines().second.toStdString();
}

TEST(UtilityWidgetFaceTest, TheTrashFaceCountsAndItsMenuOpensEmptiesAndCounts)
{
    UtilityKit kit(true);
    auto face = makeFace(WidgetKind::trash, kit);
    // The number is taken from the kit and not written down here, so the test holds for whatever
    // the preview kit contains.
    const int count = kit.trashCount();
    EXPECT_EQ(face->lines().first,
              count != 0 ? QStringLiteral("%1 items").arg(count) : QStringLiteral("Trash empty"));
    EXPECT_EQ(face->lines().glyph, count > 0 ? QStringLiteral("trash.fill") : QStringLiteral("trash"));
    std::unique_ptr<QMenu> menu = face->makeMenu();
    ASSERT_TRUE(menu);
    QStringList texts;
    for (QAction* action : menu->actions())
        texts.append(action->text());
    EXPECT_EQ(texts, QStringList({QStringLiteral("Open Trash"), QStringLiteral("Empty Trash"), QStringLiteral("Refresh")}));
}

TEST(UtilityWidgetFaceTest, EveryGlyphAFaceCanShowIsOneTheSymbolCatalogDraws)
{
    UtilityKit kit(true);
    for (const UtilityFaces::Spec& spec : UtilityFaces::all()) {
        // Faces with a layout of their own draw their own contents and do not go through the
        // shared glyph and lines.
        if (spec.layout == UtilityFaces::Layout::own)
            continue;
        SCOPED_TRACE(spec.view.toStdString());
        EXPECT_TRUE(SymbolCatalog::isKnown(spec.glyph)) << spec.glyph.toStdString();
        // The glyph in the lines can differ from the row's own, as the cup does once staying awake
        // is on, so the one chosen for the kit's present state is looked up as well.
        EXPECT_TRUE(SymbolCatalog::isKnown(UtilityFaces::lines(spec, kit).glyph));
    }
}

namespace {

// Every key lies inside the face, apart from every other key and from the
// display, and shows its caption whole.
void expectKeysInsideAndApart(UtilityCalculatorFace& face)
{
    // ASSERT macros need a function that returns void, and a failed one leaves only this helper:
    // the test that called it carries on.
    const QRect inside = face.rect();
    const QWidget* display = face.findChild<QWidget*>(QStringLiteral("CalculatorDisplay"));
    ASSERT_TRUE(display);
    EXPECT_TRUE(inside.contains(display->geometry())) << display->geometry().top() << " " << display->geometry().bottom();
    // Holds the cells already checked. Each key is compared with the ones before it, which covers
    // every pair once.
    QList<QRect> keys;
    for (const QString& caption : UtilityCalculatorFace::standardKeys()) {
        SCOPED_TRACE(caption.toStdString());
        QAbstractButton* key = face.key(caption);
        ASSERT_TRUE(key);
        const QRect cell = key->geometry();
        // Asks whether the key would be visible whenever the face is, so the answer does not
        // depend on the window being on screen.
        EXPECT_TRUE(key->isVisibleTo(&face));
        EXPECT_TRUE(inside.contains(cell)) << cell.left() << "," << cell.top() << " " << cell.width() << "x" << cell.height();
        EXPECT_FALSE(cell.intersects(display->geometry()));
        for (const QRect& other : keys)
            EXPECT_FALSE(cell.intersects(other));
        // Measures the drawn shape of the caption and not the font's line height, which includes
        // room above and below that a small key may lack although its digit fits.
        const QRectF ink = QFontMetricsF(key->font()).tightBoundingRect(caption);
        EXPECT_LE(ink.height(), cell.height());
        EXPECT_LE(ink.width(), cell.width());
        keys.append(cell);
    }
}

} // namespace

TEST(UtilityWidgetFaceTest, AShortCalculatorKeepsEveryKeyInsideTheFace)
{
    UtilityKit kit(true);
    // The helper runs at each of these short sizes, down to 36 high, where the keys have the least
    // room.
    for (const QSize size : {QSize(180, 54), QSize(172, 52), QSize(144, 36)}) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        std::unique_ptr<QWidget> made(makeOwnUtilityFace(*UtilityFaces::spec(WidgetKind::calculator), &kit,
                                                         WidgetMetrics{double(size.height()), double(size.width() + 16)}));
        auto* face = qobject_cast<UtilityCalculatorFace*>(made.get());
        ASSERT_NE(face, nullptr);
        face->resize(size);
        face->show();
        expectKeysInsideAndApart(*face);
        QAbstractButton* seven = face->key(QStringLiteral("7"));
        QAbstractButton* four = face->key(QStringLiteral("4"));
        QAbstractButton* plus = face->key(QStringLiteral("+"));
        ASSERT_TRUE(seven && four && plus);
        // The last pixel row of a widget is its height less one, so the key below must start
        // strictly after it. Both points are mapped to the face to be comparable.
        EXPECT_GT(four->mapTo(face, QPoint(0, 0)).y(), seven->mapTo(face, QPoint(0, seven->height() - 1)).y())
            << "a row of keys starts below the one above";
        // The display sits left of the pad, the pad fills the face's height.
        const QWidget* display = face->findChild<QWidget*>(QStringLiteral("CalculatorDisplay"));
        EXPECT_LE(display->geometry().right(), seven->geometry().left());
        EXPECT_EQ(seven->geometry().top(), 0);
        // QRect's bottom() is the last row inside, 53 for a pad that fills 54. Allowing 52 leaves
        // one pixel for rounding the row heights.
        EXPECT_GE(plus->geometry().bottom(), size.height() - 2);
    }
}

TEST(UtilityWidgetFaceTest, ATallCalculatorStacksItsDisplayOverKeysSixteenPointsHigh)
{
    UtilityKit kit(true);
    std::unique_ptr<QWidget> made(
        makeOwnUtilityFace(*UtilityFaces::spec(WidgetKind::calculator), &kit, WidgetMetrics{120, 188}));
    auto* face = qobject_cast<UtilityCalculatorFace*>(made.get());
    ASSERT_NE(face, nullptr);
    face->resize(164, 120);
    face->show();
    expectKeysInsideAndApart(*face);
    const QWidget* display = face->findChild<QWidget*>(QStringLiteral("CalculatorDisplay"));
    QAbstractButton* seven = face->key(QStringLiteral("7"));
    QAbstractButton* eight = face->key(QStringLiteral("8"));
    QAbstractButton* four = face->key(QStringLiteral("4"));
    EXPECT_EQ(display->width(), 164);
    // Because bottom() is the last row inside, the gap is top - bottom - 1. The line asks for at
    // least 4 clear rows between the display and the first row of keys.
    EXPECT_LE(display->geometry().bottom() + 4, seven->geometry().top() - 1);
    for (const QString& caption : UtilityCalculatorFace::standardKeys())
        EXPECT_EQ(face->key(caption)->height(), 16) << caption.toStdString();
    // Counted the same way, this gap between two rows of keys has to be exactly 3.
    EXPECT_EQ(four->geometry().top() - seven->geometry().bottom() - 1, 3);
    // Three points apart, give or take the pixel the column widths round off.
    EXPECT_GE(eight->geometry().left() - seven->geometry().right() - 1, 3);
    EXPECT_LE(eight->geometry().left() - seven->geometry().right() - 1, 4);
}

TEST(UtilityWidgetFaceTest, TheUptimeFaceShowsTheTimeSinceStartAndTicksOnlyWhileShown)
{
    UtilityKit kit;
    auto face = makeFace(WidgetKind::uptime, kit);
    EXPECT_EQ(face->lines().second, QStringLiteral("Since last boot"));
    // "5:07" below a day, "3d 4h" from one day on.
    static const QRegularExpression uptimeForm(QStringLiteral("^(\\d+:\\d\\d|\\d+d \\d+h)$"));
    EXPECT_TRUE(uptimeForm.match(face->lines().first).hasMatch()) << face->lines().first.toStdString();
    // The face's text was made a moment earlier than this one. They agree because the text is no
    // finer than minutes.
    EXPECT_EQ(face->lines().first, UtilityKit::uptimeText(QDateTime::currentDateTime()));
    EXPECT_FALSE(face->timelineRunning());
    face->show();
    EXPECT_TRUE(face->timelineRunning());
    // This face has no operation to run, so a click must leave its caption alone and put no status
    // there.
    QTest::mouseClick(face.get(), Qt::LeftButton, {}, QPoint(4, 27));
    EXPECT_EQ(face->lines().second, QStringLiteral("Since last boot")) << "no tap";
}

TEST(UtilityWidgetFaceTest, SettingsPaneFacesShowTheKitsAnswerAfterATapInPlaceOfTheirCaption)
{
    struct Case {
        WidgetKind kind;
        const char* title;
        const char* caption;
    };
    const Case cases[] = {
        {WidgetKind::nightShift, "Night Shift", "Open Displays"},
        {WidgetKind::brightness, "Displays", "Open brightness settings"},
        {WidgetKind::soundSettings, "Sound", "Output devices"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        UtilityKit kit;
        auto controls = std::make_shared<MemorySystemControls>();
        // The missing inhibitor has nothing to do with the settings pane. It is there so that
        // asking to stay awake further down fails and leaves a different message in the kit's
        // shared status.
        controls->setAvailable(MemorySystemControls::Facility::inhibitor, false);
        kit.setSystemControls(controls);
        auto face = makeFace(c.kind, kit);
        ASSERT_TRUE(face);
        EXPECT_EQ(face->lines().first, QString::fromUtf8(c.title));
        EXPECT_EQ(face->lines().second, QString::fromUtf8(c.caption)) << "untapped: the caption";

        QTest::mouseClick(face.get(), Qt::LeftButton, {}, QPoint(4, 27));
        EXPECT_EQ(face->lines().first, QString::fromUtf8(c.title)) << "the title stays";
        // The answer replaces the caption, and the title stays so that the face can still be told
        // apart.
        EXPECT_EQ(face->lines().second, QStringLiteral("No settings pane to open on this system"));
        EXPECT_EQ(face->accessibleDescription(), face->lines().second) << "a screen reader hears the answer";

        // Another system action's failure is no answer of this face's: the
        // caption comes back instead of another face's message.
        kit.setStayAwake(true);
        // Both asserts make sure that the shared status now holds some other message. If it were
        // empty or still the pane's answer, the caption coming back would prove nothing about
        // telling messages apart.
        ASSERT_FALSE(kit.systemStatus().isEmpty());
        ASSERT_NE(kit.systemStatus(), UtilityKit::settingsUnavailableText);
        EXPECT_EQ(face->lines().second, QString::fromUtf8(c.caption));
    }
}

TEST(UtilityWidgetFaceTest, TheTrashFaceDrawsTheDocksTrashPictureFullOrEmpty)
{
    struct Case {
        bool preview; // the preview kit holds a dozen items, a fresh kit none
        bool full;
    };
    for (const Case c : {Case{false, false}, Case{true, true}}) {
        SCOPED_TRACE(c.full ? "full" : "empty");
        UtilityKit kit(c.preview);
        // Checks that the two kits really start out full and empty before any picture is compared.
        ASSERT_EQ(kit.trashCount() > 0, c.full);
        auto face = makeFace(WidgetKind::trash, kit);
        QImage drawn(face->size(), QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::transparent);
        // DrawChildren alone leaves out the window background, so the picture stays clear wherever
        // the face draws nothing and can be compared with an icon painted on a clear image.
        face->render(&drawn, QPoint(), QRegion(), QWidget::DrawChildren);

        // The same picture the dock's trash slot shows, 22 points square,
        // centred on the leading edge where a glyph would be.
        const QRect square(0, face->height() / 2 - 11, 22, 22);
        // For a face 54 high the square starts at row 27 - 11 = 16 and ends at row 37. The
        // expected picture has the face's size, so the same square can be cut from both.
        QImage expected(face->size(), QImage::Format_ARGB32_Premultiplied);
        expected.fill(Qt::transparent);
        {
            QPainter painter(&expected);
            // The pixels are compared exactly, so the expected icon has to be scaled with the same
            // smoothing the face uses.
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            DockTrashIcon::image(c.full).paint(&painter, square, Qt::AlignCenter);
        }
        // Paints the opposite icon as a guard: if full and empty looked alike, a match below would
        // not tell which of them the face drew.
        const QImage other = [&] {
            QImage image(face->size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            DockTrashIcon::image(!c.full).paint(&painter, square, Qt::AlignCenter);
            // The painter is still in scope at this point, so it is ended by hand before the image
            // is copied.
            painter.end();
            return image.copy(square);
        }();
        ASSERT_NE(expected.copy(square), other) << "full and empty pictures differ";
        EXPECT_EQ(drawn.copy(square), expected.copy(square));
    }
}

TEST(UtilityWidgetFaceTest, TheMicFaceKeepsTheSystemsStateAndShowsARefusedChange)
{
    UtilityKit kit;
    auto controls = std::make_shared<MemorySystemControls>();
    kit.setSystemControls(controls);
    auto mic = makeFace(WidgetKind::muteMic, kit);
    ASSERT_FALSE(kit.micMuted());
    EXPECT_EQ(mic->lines().first, QStringLiteral("Mic live"));
    EXPECT_EQ(mic->lines().second, QStringLiteral("Input volume"));

    struct Step {
        bool fails;
        const char* first;
        const char* second;
    };
    // The steps run in order on one kit and one face, each starting from the state the last one
    // left: live, refused, muted, refused, live. A change that goes through also has to clear the
    // message of the refusal before it.
    const Step steps[] = {
        {true, "Mic live", "Could not change the microphone"},
        {false, "Mic muted", "Input volume"},
        {true, "Mic muted", "Could not change the microphone"},
        {false, "Mic live", "Input volume"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.first) + (step.fails ? " after a refused change" : ""));
        controls->setChangeFails(MemorySystemControls::Facility::input, step.fails);
        QTest::mouseClick(mic.get(), Qt::LeftButton, {}, QPoint(4, 27));
        // Neighbouring steps have different second lines, and the first step's differs from the
        // starting caption, so this wait cannot be met by what the previous step left. The title
        // is checked only once the answer is in.
        EXPECT_TRUE(waitUntil([&] { return mic->lines().second == QString::fromUtf8(step.second); }))
            << mic->lines().second.toStdString();
        EXPECT_EQ(mic->lines().first, QString::fromUtf8(step.first));
        EXPECT_EQ(mic->accessibleDescription(), QString::fromUtf8(step.second));
    }
}
