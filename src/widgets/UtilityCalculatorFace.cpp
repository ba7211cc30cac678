/*
 * Builds a display label and one button per caption, lays them out, and passes clicks to a shared
 * kit. arrange() works out rectangles without touching a widget; place() turns them into pixel
 * geometry and fonts, at construction and on each resize. A click goes through press() to the kit,
 * and the label changes only when the handler set up in follow() reads the kit's text back.
 * m_buttons runs parallel to m_keys, so an index means the same key in both.
 */
#include "widgets/UtilityCalculatorFace.h"

#include "widgets/kit/MenuText.h"
#include "widgets/kit/WidgetStyle.h"
#include "widgets/utility/UtilityKit.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace pierlane {

namespace {

constexpr int calculatorDisplaySize = 14;
// Also the ceiling for the key font when the rows are squeezed.
constexpr int calculatorKeySize = 10;
constexpr int calculatorColumns = 4;
constexpr double calculatorKeySpacing = 3;
constexpr double calculatorMinimumKeyWidth = 10;
constexpr double calculatorMinimumKeyHeight = 16;
constexpr double calculatorStackSpacing = 4;
// Beside the pad, the display takes this share of the width.
constexpr double calculatorDisplayShare = 0.4;

// Keeps the family of the base font and replaces its size and weight. setPixelSize() needs a size
// above zero, which place() ensures by clamping.
QFont calculatorFont(const QFont& base, int size)
{
    QFont result = base;
    result.setPixelSize(size);
    result.setWeight(QFont::Medium);
    return result;
}

// A plain key: its caption centred in the whole cell, dimmed while pressed.
// It draws the caption itself so that a short row never clips it to a
// style's content margins.
class CalculatorKey : public QAbstractButton {
public:
    using QAbstractButton::QAbstractButton;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setFont(font());
        painter.setPen(palette().color(QPalette::ButtonText));
        if (isDown())
            painter.setOpacity(0.45);
        // The accessible name holds the bare caption, whereas text() has been through
        // literalMenuText(), so changing the accessible name also changes what is drawn.
        painter.drawText(QRectF(rect()), Qt::AlignCenter | Qt::TextDontClip, accessibleName());
    }
};

} // namespace

// Picks the layout by height, then fills the pad row by row. For 16 keys and a 17-point line the
// stack needs 17 + 4 + 4 × 16 + 3 × 3 = 94 points: a face 100 high puts the display at 3 and the
// pad at 24, while one 60 high puts the display beside the pad.
UtilityCalculatorFace::Arrangement UtilityCalculatorFace::arrange(const QSizeF& size, double displayLine,
                                                                  qsizetype keyCount)
{
    Arrangement result;
    // Rounds up so that a part-filled last row counts: 16 keys give 4 rows, 17 give 5.
    const qsizetype rows = (keyCount + calculatorColumns - 1) / calculatorColumns;
    // Without the condition, zero rows would give a gap of -3.
    const double rowGaps = rows > 1 ? double(rows - 1) * calculatorKeySpacing : 0;
    const double stackHeight = displayLine + calculatorStackSpacing + double(rows) * calculatorMinimumKeyHeight + rowGaps;
    const double columnGaps = (calculatorColumns - 1) * calculatorKeySpacing;

    QRectF pad;
    double keyHeight = calculatorMinimumKeyHeight;
    if (size.height() >= stackHeight) {
        // The display over the pad, the whole stack centred.
        const double top = std::floor((size.height() - stackHeight) / 2);
        result.display = QRectF(0, top, size.width(), displayLine);
        pad = QRectF(0, top + displayLine + calculatorStackSpacing, size.width(), stackHeight - displayLine - calculatorStackSpacing);
    } else {
        // Too short: the display to the left, the rows sharing the height.
        result.displayBeside = true;
        // In a face of 100 × 60, floor(96 × 0.4) = 38 points go to the display, the pad starts at
        // 42, and each of four rows is (60 - 9) / 4 = 12.75 high.
        const double displayWidth = std::floor((size.width() - calculatorStackSpacing) * calculatorDisplayShare);
        result.display = QRectF(0, 0, std::max(0.0, displayWidth), size.height());
        const double left = result.display.width() + calculatorStackSpacing;
        pad = QRectF(left, 0, std::max(0.0, size.width() - left), size.height());
        keyHeight = rows > 0 ? std::max(0.0, (size.height() - rowGaps) / double(rows)) : 0;
        // The font shrinks only once a row is under 10 points: a face 41 high has four rows of 8
        // and a font of 8.
        result.keyFontSize = std::min<double>(calculatorKeySize, std::floor(keyHeight));
    }
    // The minimum wins over fitting: a pad narrower than 4 × 10 + 9 = 49 points gets keys that run
    // past its right edge.
    const double keyWidth = std::max(calculatorMinimumKeyWidth, (pad.width() - columnGaps) / calculatorColumns);
    for (qsizetype index = 0; index < keyCount; ++index) {
        const qsizetype row = index / calculatorColumns;
        const qsizetype column = index % calculatorColumns;
        result.keys.append(QRectF(pad.left() + double(column) * (keyWidth + calculatorKeySpacing),
                                  pad.top() + double(row) * (keyHeight + calculatorKeySpacing), keyWidth, keyHeight));
    }
    return result;
}

const QStringList& UtilityCalculatorFace::standardKeys()
{
    // The order is the layout, since arrange() fills rows of calculatorColumns from the left.
    static const QStringList keys = {
        QStringLiteral("7"), QStringLiteral("8"), QStringLiteral("9"), QStringLiteral("/"),
        QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("*"),
        QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("-"),
        QStringLiteral("C"), QStringLiteral("0"), QStringLiteral("="), QStringLiteral("+"),
    };
    return keys;
}

UtilityCalculatorFace::UtilityCalculatorFace(UtilityKit* kit, WidgetMetrics metrics, const QStringList& keys,
                                             QWidget* parent)
    : QWidget(parent)
    , m_kit(kit)
    , m_metrics(metrics)
    , m_keys(keys)
{
    setObjectName(QStringLiteral("CalculatorWidget"));
    m_display = new QLabel(this);
    m_display->setObjectName(QStringLiteral("CalculatorDisplay"));
    m_display->setFont(calculatorFont(font(), calculatorDisplaySize));
    m_display->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_display->setWordWrap(true);
    // Keeps QLabel from reading the kit's text as markup.
    m_display->setTextFormat(Qt::PlainText);

    for (const QString& caption : m_keys) {
        auto* button = new CalculatorKey(this);
        // The caption verbatim: "&" would otherwise mark a shortcut.
        button->setText(literalMenuText(caption));
        button->setObjectName(caption);
        button->setAccessibleName(caption);
        button->setFocusPolicy(Qt::NoFocus);
        button->setFont(calculatorFont(font(), calculatorKeySize));
        // The caption is captured by value, so the handler does not depend on the loop variable.
        connect(button, &QAbstractButton::clicked, this, [this, caption] { press(caption); });
        m_buttons.append(button);
    }
    resize(int(std::ceil(m_metrics.width)), int(std::ceil(m_metrics.height)));
    // Qt holds back the resize event of a hidden widget until it is about to be shown, so the
    // first layout is done here.
    place();

    follow();
    applyColours();
}

void UtilityCalculatorFace::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

void UtilityCalculatorFace::place()
{
    const double line = std::ceil(QFontMetricsF(m_display->font()).height());
    const Arrangement where = arrange(QSizeF(size()), line, m_buttons.size());
    m_display->setGeometry(where.display.toAlignedRect());
    // A row under one point high gives a font size of 0, raised here to 1.
    const QFont keyFont = calculatorFont(font(), std::max(1, int(where.keyFontSize)));
    for (qsizetype index = 0; index < m_buttons.size(); ++index) {
        // Left rounds up and right rounds down: a key from 42 to 54.25 covers pixels 42 to 53, as
        // the second corner of a QRect is inclusive, and the next, at 57.25, starts at 58.
        const QRectF& key = where.keys.at(index);
        // Whole pixels that never reach into the next key.
        m_buttons.at(index)->setGeometry(QRect(QPoint(int(std::ceil(key.left())), int(std::ceil(key.top()))),
                                               QPoint(int(std::floor(key.right())) - 1, int(std::floor(key.bottom())) - 1)));
        if (m_buttons.at(index)->font() != keyFont)
            m_buttons.at(index)->setFont(keyFont);
    }
}

QString UtilityCalculatorFace::display() const
{
    return m_display->text();
}

// With a repeated caption, the first button is returned.
QAbstractButton* UtilityCalculatorFace::key(const QString& caption) const
{
    const qsizetype index = m_keys.indexOf(caption);
    return index < 0 ? nullptr : m_buttons.at(index);
}

void UtilityCalculatorFace::press(const QString& caption)
{
    // A still picture is never acted on.
    if (!m_kit || m_environment.widgetSnapshot)
        return;
    m_kit->pressCalculatorKey(caption);
}

// Shows the kit's text once now, as the signal reports only later changes, then again on each
// textsChanged. The comparison skips the label when its text is unchanged.
void UtilityCalculatorFace::follow()
{
    const auto show = [this] {
        const QString text = m_kit ? m_kit->calculatorInput() : QStringLiteral("0");
        if (m_display->text() != text) {
            m_display->setText(text);
            m_display->setAccessibleName(text);
        }
    };
    show();
    if (m_kit)
        connect(m_kit, &UtilityKit::textsChanged, this, show);
}

void UtilityCalculatorFace::setEnvironment(const WidgetEnvironment& environment)
{
    if (m_environment == environment)
        return;
    m_environment = environment;
    // The constructor also applies the colours, because an environment equal to the default
    // returns early above.
    applyColours();
}

// The label draws with WindowText and the keys with ButtonText, both inherited from this palette.
// Starting from the current palette keeps its other roles.
void UtilityCalculatorFace::applyColours()
{
    QPalette palette = this->palette();
    const QColor ink = WidgetStyle::primary(m_environment.darkAppearance);
    palette.setColor(QPalette::WindowText, ink);
    palette.setColor(QPalette::ButtonText, ink);
    palette.setColor(QPalette::Text, ink);
    setPalette(palette);
}

} // namespace pierlane
