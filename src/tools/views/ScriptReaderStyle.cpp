/*
 * Supplies the script reader's colours, its label and button factories, and a painted preview of
 * the reading style. The preview keeps no copy of the settings: it asks the model for font size,
 * line count and highlight whenever it measures or paints, and settingsChanged triggers both.
 * Measuring and painting run the same sample layout, so the height asked for matches what is
 * drawn.
 */
#include "tools/views/ScriptReaderStyle.h"

#include "tools/script/TeleprompterModel.h"
#include "widgets/kit/DeskToolStyle.h"
#include "widgets/kit/NotchDigitsLabel.h"

#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <cmath>

#include <algorithm>

namespace pierlane {

namespace ScriptReaderStyle {

QColor accent()
{
    return DeskToolStyle::accent();
}

QColor canvas()
{
    return QColor::fromRgbF(0.055f, 0.055f, 0.055f);
}

// Translucent white, so it lightens whatever lies beneath. Over canvas() each channel goes from
// 0.055 to about 0.107, roughly 14 to 27 of 255.
QColor panel()
{
    return QColor::fromRgbF(1, 1, 1, 0.055f);
}

QColor border()
{
    return QColor::fromRgbF(1, 1, 1, 0.09f);
}

QColor secondary()
{
    return QColor::fromRgbF(1, 1, 1, 0.6f);
}

QColor softGreen()
{
    return QColor::fromRgbF(0.69f, 0.91f, 0.75f);
}

QLabel* label(const QString& text, double pixelSize, QFont::Weight weight, const QColor& colour, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    // Qt rejects pixel sizes of zero or less, so a size such as 0.3, which rounds to 0, becomes 1.
    font.setPixelSize(std::max(1, qRound(pixelSize)));
    font.setWeight(weight);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    // Text that looks like markup is shown literally instead of being interpreted.
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace ScriptReaderStyle

QLabel* makeScriptSectionLabel(const QString& title, QWidget* parent)
{
    return ScriptReaderStyle::label(title, 11, QFont::Medium, ScriptReaderStyle::secondary(), parent);
}

DeskToolActionButton* makeScriptActionButton(SystemAppearance& appearance, const QString& title, bool prominent,
                                             QWidget* parent)
{
    ScriptActionStyle style;
    style.prominent = prominent;
    return new DeskToolActionButton(appearance, title, style, parent);
}

ScriptAppearancePreview::ScriptAppearancePreview(TeleprompterModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
{
    setAccessibleName(QStringLiteral("Preview of your reading style"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Without this flag layouts would not ask heightForWidth(), and a narrower column could cut
    // off the wrapped sample.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // A new font size can change the wrapping and so the height, hence updateGeometry(); a new
    // highlight changes only colours, for which update() is enough.
    connect(&m_model, &TeleprompterModel::settingsChanged, this, [this] {
        updateGeometry();
        update();
    });
}

// Three quarters of the reading size, capped at 19: 20 gives 15, 24 gives 18, and 28 would give 21
// but stays at 19.
double ScriptAppearancePreview::sampleSize(double fontSize)
{
    return std::min(fontSize * 0.75, 19.0);
}

QString ScriptAppearancePreview::linesText() const
{
    return QString::number(m_model.visibleLines()) + QStringLiteral(" lines");
}

// Every highlight other than white is shown in the accent colour.
QColor ScriptAppearancePreview::firstSentenceColour() const
{
    return m_model.highlight() == ScriptHighlight::white ? QColor(Qt::white) : ScriptReaderStyle::accent();
}

namespace script_preview {

// The header row and the gap below it; the card's padding; the capsule
// and the space under it, above the sample.
constexpr double cardTop = 24;
constexpr double padding = 16;
constexpr double capsule = 4 + 10;
constexpr double lineSpacing = 5;
// The loop in layOutSample, the lists in sampleLines and the colours in paintEvent all count on
// exactly two entries.
const QString sentences[] = {QStringLiteral("Speak at your pace."), QStringLiteral("Your words follow along.")};

} // namespace script_preview

QFont ScriptAppearancePreview::sampleFont() const
{
    QFont sample = font();
    sample.setPixelSize(std::max(1, qRound(sampleSize(m_model.fontSize()))));
    sample.setWeight(QFont::DemiBold);
    return sample;
}

// Stacks the wrapped lines of both sentences from `top` down and returns the y below the last one,
// its spacing included; with `top` 0 that is the sample's height. Lines sit at x 0, so a caller
// that draws adds its own left offset. The layout passed to `line` lives only until the next
// sentence, so keep no reference to it.
double ScriptAppearancePreview::layOutSample(
    double width, double top, const std::function<void(int sentence, QTextLayout&, const QTextLine&)>& line) const
{
    const QFont sample = sampleFont();
    const double lineHeight = QFontMetricsF(sample).height() + script_preview::lineSpacing;
    double y = top;
    for (int sentence = 0; sentence < 2; ++sentence) {
        QTextLayout layout(script_preview::sentences[sentence], sample);
        QTextOption option;
        option.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine next = layout.createLine(); next.isValid(); next = layout.createLine()) {
            // A widget narrower than its padding gives a negative width: 20 - 32 is -12, which
            // becomes 1.
            next.setLineWidth(std::max(1.0, width));
            next.setPosition(QPointF(0, y));
            y += lineHeight;
        }
        layout.endLayout();
        // Lines are handed out only after endLayout(), when their positions are final. A caller
        // that needs just the height passes null.
        if (line) {
            for (int i = 0; i < layout.lineCount(); ++i)
                line(sentence, layout, layout.lineAt(i));
        }
    }
    return y;
}

QList<QList<QRectF>> ScriptAppearancePreview::sampleLines(double width) const
{
    QList<QList<QRectF>> lines(2);
    layOutSample(width, 0, [&lines](int sentence, QTextLayout&, const QTextLine& line) {
        // The rectangle covers the text itself, not the full wrap width, and is measured from the
        // sample's top.
        lines[sentence].append(line.naturalTextRect());
    });
    return lines;
}

int ScriptAppearancePreview::heightForWidth(int width) const
{
    using namespace script_preview;
    // The same inner width the card uses when painting: 228 leaves 196.
    const double sample = layOutSample(width - 2 * padding, 0, nullptr);
    // With two unwrapped lines of 25 each, spacing included, this is 24 + 16 + 14 + 50 + 16 = 120.
    // Rounding up keeps a fraction of a pixel from being lost at the bottom.
    return int(std::ceil(cardTop + padding + capsule + sample + padding));
}

QSize ScriptAppearancePreview::sizeHint() const
{
    return QSize(228, heightForWidth(228));
}

void ScriptAppearancePreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    // Header.
    QFont header = font();
    header.setPixelSize(9);
    header.setWeight(QFont::Medium);
    header.setLetterSpacing(QFont::AbsoluteSpacing, 0.9);
    painter.setFont(header);
    painter.setPen(ScriptReaderStyle::secondary());
    painter.drawText(QRectF(0, 0, bounds.width(), 14), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("IN YOUR NOTCH"));
    QFont count = font();
    count.setPixelSize(10);
    painter.setFont(count);
    NotchDigitsLabel::paintDigits(painter, QRectF(0, 0, bounds.width(), 14), Qt::AlignRight | Qt::AlignVCenter,
                                  linesText());
    // The card: a miniature notch, square-ish at the top, round below.
    const QRectF card(0, 24, bounds.width(), bounds.height() - 24);
    // Traced clockwise from the top left, with each curve's control point on the card's true
    // corner. The 24 above the card has to agree with cardTop, or the height no longer fits.
    QPainterPath shape;
    const double top = 8, bottom = 22;
    shape.moveTo(card.left() + top, card.top());
    shape.lineTo(card.right() - top, card.top());
    shape.quadTo(card.right(), card.top(), card.right(), card.top() + top);
    shape.lineTo(card.right(), card.bottom() - bottom);
    shape.quadTo(card.right(), card.bottom(), card.right() - bottom, card.bottom());
    shape.lineTo(card.left() + bottom, card.bottom());
    shape.quadTo(card.left(), card.bottom(), card.left(), card.bottom() - bottom);
    shape.lineTo(card.left(), card.top() + top);
    shape.quadTo(card.left(), card.top(), card.left() + top, card.top());
    painter.fillPath(shape, Qt::black);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgbF(1, 1, 1, 0.1f));
    // Centred by half its width of 42. Its offset of 16 and height of 4 mirror `padding` and the
    // first part of `capsule`.
    painter.drawRoundedRect(QRectF(card.center().x() - 21, card.top() + 16, 42, 4), 2, 2);
    // The sample, each sentence wrapped at the card's inner width.
    using namespace script_preview;
    // The text starts at 24 + 16 + 14 = 54, the same sum heightForWidth() puts above the sample.
    const QRectF text = card.adjusted(padding, padding + capsule, -padding, -padding);
    const QColor colours[] = {firstSentenceColour(), QColor::fromRgbF(1, 1, 1, 0.45f)};
    layOutSample(text.width(), text.top(), [&](int sentence, QTextLayout&, const QTextLine& line) {
        // The pen was switched off for the capsule, so it must be set again before text is drawn.
        painter.setPen(colours[sentence]);
        // The lines already carry their y from text.top(); adding it here too would push them down
        // twice.
        line.draw(&painter, QPointF(text.left(), 0));
    });
}

} // namespace pierlane
