// The converter panel drawn offscreen over a real model: what the well, the
// picker, the status row and the buttons show in each state, drops taken
// and refused, and the drop highlight as drawn. Files live in a fresh
// temporary folder.

#include "tools/views/FileConversionPanel.h"

#include "dock/model/FileConversionModel.h"
#include "dock/model/ScriptedConversionPanels.h"
#include "dock/model/conversion/ConversionTestImages.h"
#include "dock/model/conversion/FileConversionService.h"
#include "dock/model/conversion/ImageCodecs.h"
#include "platform/SystemAppearance.h"
#include "platform/memory/MemoryFileReveal.h"
#include "platform/memory/MemoryPdfPageRenderer.h"
#include "support/TestEnvironment.h"
#include "widgets/kit/CompanionControlStyle.h"
#include "widgets/kit/DisclosureGroup.h"

#include <QAccessible>
#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

// The status colours as the user sees them: red, green, or white at 60 %.
bool isRed(const QColor& color)
{
    // Bounds, not one exact value: a shift in the tint still passes, while white (255, 255, 255)
    // fails on green and blue, and a half-transparent red fails on alpha.
    return color.alpha() == 255 && color.red() > 200 && color.green() < 110 && color.blue() < 110;
}
bool isGreen(const QColor& color)
{
    // Blue has a looser ceiling than red, 130 against 110, so a slightly bluish green still
    // counts. White fails on its red of 255.
    return color.alpha() == 255 && color.green() > 160 && color.red() < 110 && color.blue() < 130;
}
bool isSecondaryWhite(const QColor& color)
{
    // Exact on each channel: 60 % of 255 is 153, so opaque white with alpha 255 does not pass.
    return color.red() == 255 && color.green() == 255 && color.blue() == 255 && color.alpha() == 153;
}
// The accent 0.64, 0.89, 0.79 is 163, 227, 201 in 8-bit channels. One step of play covers
// rounding, as 0.64 × 255 is 163.2.
bool isAccent(const QColor& color)
{
    return std::abs(color.red() - 163) <= 1 && std::abs(color.green() - 227) <= 1 && std::abs(color.blue() - 201) <= 1
        && color.alpha() == 255;
}

// Encoded picture bytes rather than filler, since a source written by put() is really read when a
// test runs a conversion to its end.
QByteArray png()
{
    return conversiontest::encoded(conversiontest::halfTransparent(QSize(24, 16)), "PNG");
}

// Builds a model, service and codecs behind one visible panel. The save panel does not open on
// screen: m_panels records the request and a test answers it by hand, which lets it stop halfway
// through a conversion.
class ConversionPanel : public ::testing::Test {
protected:
    // The initialisers pass addresses of other members, so they rely on the declaration order at
    // the end of the class: codecs and pages before the service, the service before the model, the
    // model before the panel. The false asks for the panel that stands alone; tests pass true for
    // the embedded one.
    ConversionPanel()
        : m_service(m_codecs, m_pages)
        , m_model(FileConversionModelServices{&m_service, &m_codecs, &m_panels, &m_reveal})
        , m_panel(&m_model, false, m_appearance)
    {
        // 364 lies between the limits of 280 and 440 that the panel keeps when alone, so the
        // resize is not clamped.
        m_panel.resize(364, m_panel.sizeHint().height());
        // A child's isVisible() answers false until its window is shown, so without this the
        // checks for a visible button or status row would fail.
        m_panel.show();
    }

    QUrl put(const QString& name)
    {
        QFile file(m_folder.filePath(name));
        // NewOnly fails on an existing file, so a name may be used once per test. The check is
        // EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::NewOnly));
        file.write(png());
        // The bytes are flushed when `file` closes at the end of this scope, before the caller can
        // use the URL.
        return QUrl::fromLocalFile(file.fileName());
    }

    // Sends a drag of `urls` into the well and, with `drop`, lets it go;
    // answers whether the well took it.
    bool drag(const QList<QUrl>& urls, bool drop)
    {
        // Drag events keep only a pointer to the mime data, so it has to outlive both sendEvent()
        // calls.
        QMimeData data;
        data.setUrls(urls);
        FileConversionDropWell* well = m_panel.dropWell();
        const QPoint centre = well->rect().center();
        QDragEnterEvent enter(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(well, &enter);
        if (!drop)
            return enter.isAccepted();
        // Sent only after the enter event, because QApplication passes a drop on to the widget
        // that took the enter.
        QDropEvent dropped(QPointF(centre), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(well, &dropped);
        return dropped.isAccepted();
    }

    // Ends a hover begun with drag(urls, false), which sends no leave of its own and so keeps the
    // well highlighted.
    void leave()
    {
        QDragLeaveEvent left;
        QApplication::sendEvent(m_panel.dropWell(), &left);
    }

    QStringList pickerTitles() const
    {
        QStringList titles;
        for (int i = 0; i < m_panel.formatPicker()->count(); ++i)
            titles.append(m_panel.formatPicker()->itemText(i));
        return titles;
    }

    // Members are destroyed in reverse order, so the panel goes before the model it points to, the
    // model before its services, and the folder last, once nothing above it can still hold a file
    // in it.
    QTemporaryDir m_folder;
    ImageCodecs m_codecs;
    MemoryPdfPageRenderer m_pages;
    FileConversionService m_service;
    ScriptedConversionPanels m_panels;
    MemoryFileReveal m_reveal;
    MemorySystemAppearance m_appearance;
    FileConversionModel m_model;
    FileConversionPanel m_panel;
};

TEST_F(ConversionPanel, AsCreatedItInvitesADropAndOffersNothingToDo)
{
    FileConversionDropWell* well = m_panel.dropWell();
    EXPECT_EQ(well->symbolName(), QStringLiteral("doc.badge.plus"));
    EXPECT_EQ(well->title(), QStringLiteral("Drop an image or PDF"));
    EXPECT_EQ(well->subtitle(), QStringLiteral("or click to choose a file"));
    EXPECT_EQ(well->accessibleName(), QStringLiteral("Choose source file"));
    EXPECT_EQ(well->accessibleDescription(), QStringLiteral("No file selected"));
    EXPECT_EQ(well->toolTip(), QStringLiteral("Choose one supported still image or single-page PDF"));
    // The fixture has shown the panel, so false here means that the row itself is hidden, not
    // merely its window.
    EXPECT_FALSE(m_panel.statusRow()->isVisible());
    EXPECT_FALSE(m_panel.convertButton()->isEnabled());
    // Qt buttons treat an ampersand in their text as a shortcut mark. Asking the accessibility
    // interface confirms that the name read aloud has one plain "&".
    QAccessibleInterface* convert = QAccessible::queryAccessibleInterface(m_panel.convertButton());
    ASSERT_NE(convert, nullptr);
    EXPECT_EQ(convert->text(QAccessible::Name), QStringLiteral("Convert & Save…"));
    EXPECT_TRUE(well->isEnabled());
    EXPECT_FALSE(m_panel.cancelButton()->isVisible());
    EXPECT_FALSE(m_panel.revealButton()->isVisible());
    EXPECT_FALSE(m_panel.details()->isExpanded());
    EXPECT_EQ(m_panel.details()->title(), QStringLiteral("Conversion details"));
    EXPECT_EQ(m_panel.formatPicker()->currentText(), QStringLiteral("PNG"));
    EXPECT_EQ(m_panel.formatNoteLabel()->text(), QStringLiteral("Lossless encoding · Transparency supported"));
    EXPECT_EQ(m_panel.formatPicker()->accessibleName(), QStringLiteral("Output format"));
    // Standing alone it keeps between 280 and 440 points wide.
    EXPECT_EQ(m_panel.minimumWidth(), 280);
    EXPECT_EQ(m_panel.maximumWidth(), 440);
}

TEST_F(ConversionPanel, ThePickerListsTheWritableFormatsOnly)
{
    const QStringList titles = pickerTitles();
    // These four must be there; further formats may be listed too, so the loop does not compare
    // the whole list.
    for (const char* title : {"PNG", "JPEG", "BMP", "PDF"})
        EXPECT_TRUE(titles.contains(QString::fromLatin1(title))) << title;
    EXPECT_EQ(titles.last(), QStringLiteral("PDF"));

    // A machine whose image codecs write nothing still offers PDF.
    FileConversionModel bare(FileConversionModelServices{nullptr, nullptr, &m_panels, &m_reveal});
    FileConversionPanel panel(&bare, true, m_appearance);
    EXPECT_EQ(panel.formatPicker()->count(), 1);
    EXPECT_EQ(panel.formatPicker()->itemText(0), QStringLiteral("PDF"));
    // Its format (PNG) has no entry: none is chosen, the note still says
    // what it is, and converting is refused with the encoder's sentence.
    EXPECT_EQ(panel.formatPicker()->currentIndex(), -1);
    EXPECT_EQ(panel.formatNoteLabel()->text(), QStringLiteral("Lossless encoding · Transparency supported"));
    ASSERT_TRUE(bare.accept({put(QStringLiteral("photo.png"))}));
    EXPECT_TRUE(panel.convertButton()->isEnabled());
    panel.convertButton()->click();
    // The file was accepted and the button enabled, so the refusal comes on the click. It comes
    // before a save panel is requested, which is why no request is recorded.
    EXPECT_TRUE(m_panels.saveRequests.isEmpty());
    EXPECT_EQ(panel.statusText()->text(), QStringLiteral("This computer does not provide the selected encoder."));
}

TEST_F(ConversionPanel, ThePickersFaceAndListReadOnTheirOwnBackground)
{
    // WCAG's contrast ratio of a colour drawn (with its opacity) over an
    // opaque background.
    const auto contrast = [](QColor ink, const QColor& ground) {
        // Contrast is defined for opaque colours, so the ink is blended first: ink × a + ground ×
        // (1 − a) per channel. White at 60 % over black becomes 0.6, a luminance of about 0.32 and
        // a ratio of (0.32 + 0.05) / 0.05, about 7.4.
        const double a = ink.alphaF();
        ink = QColor::fromRgbF(float(ink.redF() * a + ground.redF() * (1 - a)),
                               float(ink.greenF() * a + ground.greenF() * (1 - a)),
                               float(ink.blueF() * a + ground.blueF() * (1 - a)));
        const auto luminance = [](const QColor& c) {
            // Undoes the sRGB curve, linear near black and a power above it, because the weights
            // below apply to linear light.
            const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
            return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
        };
        // The lighter one goes on top, so the ratio is at least 1 whichever of the two is the ink.
        // The 0.05 keeps a black ground from dividing by zero; white on black gives 21.
        const double x = luminance(ink), y = luminance(ground);
        return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
    };
    // The dock's converter stands alone in a popover; the Tools page's sits
    // in a host that gives no palette of its own here.
    FileConversionPanel embedded(&m_model, true, m_appearance);
    struct Case {
        const char* panel;
        FileConversionPanel* shown;
    };
    const Case cases[] = {{"standing alone", &m_panel}, {"embedded", &embedded}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.panel);
        const QPalette palette = c.shown->formatPicker()->palette();
        // Three pairs in turn: the closed picker's face, its open list, and the selected row in
        // that list. 4.5 is WCAG's AA minimum for text of normal size.
        EXPECT_GE(contrast(palette.color(QPalette::Active, QPalette::ButtonText),
                           palette.color(QPalette::Active, QPalette::Button)), 4.5);
        EXPECT_GE(contrast(palette.color(QPalette::Active, QPalette::Text), palette.color(QPalette::Active, QPalette::Base)),
                  4.5);
        EXPECT_GE(contrast(palette.color(QPalette::Active, QPalette::HighlightedText),
                           palette.color(QPalette::Active, QPalette::Highlight)), 4.5);
    }
}

TEST_F(ConversionPanel, EachFormatHasItsNote)
{
    const std::vector<std::pair<FileConversionFormat, QString>> notes = {
        {FileConversionFormat::png, QStringLiteral("Lossless encoding · Transparency supported")},
        {FileConversionFormat::tiff, QStringLiteral("Lossless encoding · Transparency supported")},
        {FileConversionFormat::jpeg, QStringLiteral("Lossy copy · Transparency becomes white")},
        {FileConversionFormat::heic, QStringLiteral("Lossy copy · Compact HEIC encoding")},
        {FileConversionFormat::bmp, QStringLiteral("Uncompressed bitmap · Transparency becomes white")},
        {FileConversionFormat::gif, QStringLiteral("One frame · Up to 256 colors · Transparency becomes white")},
        {FileConversionFormat::jpeg2000, QStringLiteral("Lossy JPEG 2000 copy · JP2 file")},
        {FileConversionFormat::webp, QStringLiteral("Lossy WebP copy · Native encoding")},
        {FileConversionFormat::pdf, QStringLiteral("One image on one PDF page · 144 dpi · No editable text")},
    };
    for (const auto& [format, note] : notes) {
        // Set on the model and not through the picker, so that a format this machine cannot write,
        // and the picker therefore does not list, has its note checked as well.
        m_model.setFormat(format);
        EXPECT_EQ(m_panel.formatNoteLabel()->text(), note) << rawValue(format).toStdString();
    }
    // Choosing in the picker sets the model's format.
    const int pdf = m_panel.formatPicker()->findText(QStringLiteral("PDF"));
    // The loop above ends on PDF, so without going back to PNG the last check would hold even if
    // the picker did nothing.
    m_model.setFormat(FileConversionFormat::png);
    m_panel.formatPicker()->setCurrentIndex(pdf);
    // QComboBox sends activated() only for a user's choice, not for setCurrentIndex(), so the test
    // emits it itself.
    emit m_panel.formatPicker()->activated(pdf);
    EXPECT_EQ(m_model.format(), FileConversionFormat::pdf);
}

TEST_F(ConversionPanel, ADropOfOneFileIsTakenAndAnyOtherIsRefused)
{
    const QUrl first = put(QStringLiteral("first.png"));
    const QUrl second = put(QStringLiteral("second.png"));
    // Each file would do by itself, as the first one shows further down; the number of files is
    // the reason for the refusal. The model keeps no source and the well keeps its invitation, so
    // only the status row reports it.
    EXPECT_FALSE(drag({first, second}, true));
    EXPECT_EQ(m_model.source(), std::nullopt);
    EXPECT_TRUE(m_panel.statusRow()->isVisible());
    EXPECT_EQ(m_panel.statusText()->text(), QStringLiteral("Drop one local image or single-page PDF at a time."));
    EXPECT_EQ(m_panel.statusSymbol(), QStringLiteral("exclamationmark.circle"));
    EXPECT_TRUE(isRed(m_panel.statusColor()));
    EXPECT_EQ(m_panel.dropWell()->title(), QStringLiteral("Drop an image or PDF"));

    EXPECT_TRUE(drag({first}, true));
    EXPECT_EQ(m_model.source(), first);
    // Qt sends no leave event after a drop, so the drop itself has to end the highlight that the
    // enter began.
    EXPECT_FALSE(m_panel.dropHighlighted());
    EXPECT_EQ(m_panel.dropWell()->symbolName(), QStringLiteral("doc"));
    EXPECT_EQ(m_panel.dropWell()->title(), QStringLiteral("first.png"));
    EXPECT_EQ(m_panel.dropWell()->subtitle(), QStringLiteral("Click to choose another file"));
    EXPECT_EQ(m_panel.dropWell()->toolTip(), first.toLocalFile());
    EXPECT_EQ(m_panel.statusText()->text(), QStringLiteral("Ready to create a converted copy."));
    EXPECT_EQ(m_panel.statusSymbol(), QStringLiteral("info.circle"));
    // The error's red must not linger: taking a file resets the row's text, symbol and colour
    // together.
    EXPECT_TRUE(isSecondaryWhite(m_panel.statusColor()));
    EXPECT_TRUE(m_panel.convertButton()->isEnabled());
}

TEST_F(ConversionPanel, ButtonsFollowTheModelThroughAConversion)
{
    ASSERT_TRUE(m_model.accept({put(QStringLiteral("photo.png"))}));
    m_panel.convertButton()->click();
    // The request stays unanswered until answer() below, which holds the model in its busy state
    // for the checks in between.
    ASSERT_EQ(m_panels.saveRequests.size(), 1);
    EXPECT_TRUE(m_panel.cancelButton()->isVisible());
    EXPECT_TRUE(m_panel.cancelButton()->isEnabled());
    EXPECT_FALSE(m_panel.convertButton()->isEnabled());
    EXPECT_FALSE(m_panel.formatPicker()->isEnabled());
    EXPECT_FALSE(m_panel.dropWell()->isEnabled());
    EXPECT_EQ(m_panel.statusText()->text(), QStringLiteral("Choosing where to save…"));
    EXPECT_EQ(m_panel.statusSymbol(), QStringLiteral("hourglass"));
    // A drag while busy neither highlights the well nor is taken.
    EXPECT_FALSE(drag({put(QStringLiteral("other.png"))}, true));
    // Still the symbol of a chosen file, not the "arrow.down.document" of a hovering one.
    EXPECT_EQ(m_panel.dropWell()->symbolName(), QStringLiteral("doc"));

    m_panels.answer(QUrl::fromLocalFile(m_folder.filePath(QStringLiteral("copy.png"))));
    // The conversion may go on after answer() returns, so the outcome is checked only once the
    // model is idle again. ASSERT stops the test here on a timeout, since the checks below would
    // then say nothing useful.
    ASSERT_TRUE(waitUntil([&] { return !m_model.isBusy(); }, 20000));
    EXPECT_FALSE(m_panel.cancelButton()->isVisible());
    EXPECT_TRUE(m_panel.revealButton()->isVisible());
    EXPECT_EQ(m_panel.revealButton()->toolTip(), QStringLiteral("Show converted copy in Folder"));
    EXPECT_TRUE(m_panel.convertButton()->isEnabled());
    EXPECT_EQ(m_panel.statusText()->text(), QStringLiteral("Converted copy saved."));
    EXPECT_EQ(m_panel.outputName()->text(), QStringLiteral("copy.png"));
    EXPECT_EQ(m_panel.statusSymbol(), QStringLiteral("checkmark.circle"));
    EXPECT_TRUE(isGreen(m_panel.statusColor()));
    m_panel.revealButton()->click();
    // Exactly one entry, the path of the saved copy and not of the source.
    EXPECT_EQ(m_reveal.revealed(), QStringList{m_folder.filePath(QStringLiteral("copy.png"))});

    // Choosing again keeps the earlier copy's name and Reveal beside the
    // busy row; Cancel closes the panel and restores the line.
    m_panel.convertButton()->click();
    EXPECT_TRUE(m_panel.revealButton()->isVisible());
    EXPECT_TRUE(m_panel.cancelButton()->isVisible());
    EXPECT_TRUE(isGreen(m_panel.statusColor()));
    m_panel.cancelButton()->click();
    // No waiting here: cancelling while the save panel is open ends the busy state at once.
    EXPECT_FALSE(m_model.isBusy());
    EXPECT_EQ(m_panel.statusText()->text(), QStringLiteral("Converted copy saved."));
}

TEST_F(ConversionPanel, AHoveringFileDrawsTheAccentBorderAndFill)
{
    const QUrl file = put(QStringLiteral("photo.png"));
    FileConversionDropWell* well = m_panel.dropWell();
    // Both points are in the panel's coordinates because the whole panel is grabbed. The first
    // lies on the border at the middle of the top edge, the second 6 points in from the right
    // edge, within the fill.
    const QPoint top = well->mapTo(&m_panel, QPoint(well->width() / 2, 0));
    const QPoint inside = well->mapTo(&m_panel, QPoint(well->width() - 6, well->height() / 2));
    // Taken before the drag starts, as the baseline for the comparisons below.
    const QImage resting = m_panel.grab().toImage();

    EXPECT_TRUE(drag({file}, false));
    EXPECT_TRUE(m_panel.dropHighlighted());
    EXPECT_EQ(well->symbolName(), QStringLiteral("arrow.down.document"));
    EXPECT_EQ(well->title(), QStringLiteral("Drop to get started"));
    const QImage targeted = m_panel.grab().toImage();
    // The grabbed image counts device pixels while the points are logical: at a ratio of 2 the
    // point (100, 8) is pixel (200, 16).
    const qreal ratio = targeted.devicePixelRatio();
    const auto at = [ratio](const QImage& image, QPoint point) {
        return image.pixelColor(int(point.x() * ratio), int(point.y() * ratio));
    };
    // The border is the accent, sRGB 0.64, 0.89, 0.79.
    const QColor border = at(targeted, top);
    // Three steps of play, more than isAccent() allows, because this is a drawn pixel and not a
    // colour value handed over by the well.
    EXPECT_NEAR(border.red(), 163, 3);
    EXPECT_NEAR(border.green(), 227, 3);
    EXPECT_NEAR(border.blue(), 201, 3);
    // At rest the same pixel is far from the accent's green, so the match above is due to the
    // hover.
    EXPECT_GT(std::abs(at(resting, top).green() - 227), 60);
    // The title is drawn light on the dark well, never in a dark button
    // text colour.
    int brightest = 0;
    const QRect title = QRect(well->mapTo(&m_panel, QPoint(0, 0)), well->size());
    // Keeping the lightest pixel of the whole well spares the test from knowing where the letters
    // fall.
    for (int y = title.top(); y < title.bottom(); ++y)
        for (int x = title.left(); x < title.right(); ++x)
            brightest = std::max(brightest, at(resting, QPoint(x, y)).lightness());
    EXPECT_GT(brightest, 180);
    // Inside, the accent at 8 % lifts the dark backdrop towards green.
    EXPECT_GT(at(targeted, inside).green(), at(resting, inside).green());

    leave();
    EXPECT_FALSE(m_panel.dropHighlighted());
    // The very same colour as before the drag, so no trace of the highlight is left in the border.
    EXPECT_EQ(at(m_panel.grab().toImage(), top), at(resting, top));
}

TEST_F(ConversionPanel, IncreaseContrastThickensTheBorderInTheSecondaryColour)
{
    AppearanceSettings settings;
    settings.increaseContrast = true;
    // Set after the panel was built and shown, so the well has to follow a change while it is
    // live.
    m_appearance.set(settings);
    EXPECT_DOUBLE_EQ(m_panel.dropWell()->borderWidth(), 1.5);
    EXPECT_TRUE(isSecondaryWhite(m_panel.dropWell()->borderColor()));
    // Only the hover matters here, so the answer is dropped: the accent still takes precedence
    // over the contrast colour.
    drag({put(QStringLiteral("photo.png"))}, false);
    EXPECT_TRUE(isAccent(m_panel.dropWell()->borderColor()));
}

TEST_F(ConversionPanel, ANarrowSurfaceStacksTheFormatRowAndTheActions)
{
    // With the save panel up, Cancel stands beside Convert & Save….
    ASSERT_TRUE(m_model.accept({put(QStringLiteral("photo.png"))}));
    // The model is already busy when the next panel is made, so that panel has to read the state
    // on creation instead of waiting for a change.
    m_model.chooseDestination();
    // Embedded, because the panel that stands alone has a minimum width of 280 and would not
    // shrink to the 190 used below.
    FileConversionPanel panel(&m_model, true, m_appearance);
    panel.resize(400, 600);
    panel.show();
    // Layout requests are posted events; they have to run before positions are read.
    QApplication::processEvents();
    EXPECT_FALSE(panel.isFormatRowStacked());
    EXPECT_FALSE(panel.areActionsStacked());
    const int wideX = panel.formatPicker()->x();

    panel.resize(190, 600);
    QApplication::processEvents();
    EXPECT_TRUE(panel.isFormatRowStacked());
    EXPECT_TRUE(panel.areActionsStacked());
    // Stacked, the picker starts at the column's leading padding.
    EXPECT_EQ(panel.formatPicker()->x(), 20);
    // In the wide layout the picker stood further right, so the 20 above is the result of
    // stacking.
    EXPECT_GT(wideX, 20);
    // Convert & Save… goes alone under Cancel.
    EXPECT_GT(panel.convertButton()->y(), panel.cancelButton()->y());
    // Ends the pending save request before the local panel and the fixture go away.
    m_model.cancel();
}

} // namespace
