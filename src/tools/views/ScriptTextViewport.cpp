/*
 * Draws wrapped script lines at a scroll offset and fills them up to a reading position, both of
 * which can trail their targets while two animations run. update() stores the inputs, wraps again
 * when needed and passes to render(), which works out the target offset and either starts the
 * animations or jumps. The animations write m_displayedOffset and m_displayedCharacter, which
 * paintEvent() draws from, while m_offset and m_character hold the targets. The class's own
 * update() hides QWidget::update(), so repaints are requested by the qualified name.
 */
#include "tools/views/ScriptTextViewport.h"

#include "tools/views/ScriptReaderStyle.h"

#include <QEasingCurve>
#include <QPainter>
#include <QTextLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace pierlane {

ScriptTextViewport::ScriptTextViewport(QWidget* parent)
    : QWidget(parent)
    , m_slide(new QVariantAnimation(this))
    , m_fill(new QVariantAnimation(this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(QStringLiteral("Script"));
    m_slide->setDuration(slideMilliseconds);
    m_slide->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_displayedOffset = value.toDouble();
        QWidget::update();
    });
    m_fill->setDuration(slideMilliseconds);
    m_fill->setEasingCurve(QEasingCurve::Linear);
    connect(m_fill, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_displayedCharacter = value.toDouble();
        QWidget::update();
    });
}

ScriptTextViewport::~ScriptTextViewport() = default;

double ScriptTextViewport::scrollOffset(const std::vector<ScriptVisualLine>& lines, double position, double rowHeight,
                                        double height, int visibleLines)
{
    if (lines.empty() || rowHeight <= 0)
        return 0;
    int current = int(lines.size()) - 1;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (double(lines[i].range.location + lines[i].range.length) > position) {
            current = int(i);
            break;
        }
    }
    const int rowsShown = std::min(visibleLines, int(std::floor(height / rowHeight)));
    const int lastTop = int(lines.size()) - std::max(rowsShown, 1);
    const int top = lastTop < 0 ? 0 : std::min(std::max(current - 1, 0), lastTop);
    return rowHeight * top;
}

// Offset 120 with rows of 30 and three visible lines gives first = 3 and end = 9 of ten lines: row
// 3 above the top, rows 4 to 6 in view, 7 and 8 below. The spare rows cover the partly shown ones
// during a slide.
std::pair<int, int> ScriptTextViewport::rowBand(double offset, double rowHeight, int visibleLines, int lineCount)
{
    const int first = std::max(int(std::floor(offset / rowHeight)) - 1, 0);
    if (first >= lineCount)
        return {first, first};
    return {first, std::min(first + visibleLines + 3, lineCount)};
}

// An empty line before the position counts as read, because its end equals its start. Between the
// ends the position is rounded down to a whole code unit, so an animated 12.7 measures up to 12.
// Widths below 1 are not divided by, which also avoids a division by zero.
double ScriptTextViewport::fill(const ScriptVisualLine& line, double position)
{
    const double start = double(line.range.location);
    const double end = double(line.range.location + line.range.length);
    if (start >= position)
        return 0;
    if (position >= end)
        return 1;
    const double x = line.offsetOf(qsizetype(std::floor(position)));
    const double fraction = line.width >= 1 ? x / line.width : x;
    return std::clamp(fraction, 0.0, 1.0);
}

bool ScriptTextViewport::isAnimating() const
{
    return m_slide->state() == QAbstractAnimation::Running || m_fill->state() == QAbstractAnimation::Running;
}

void ScriptTextViewport::stop()
{
    m_slide->stop();
    m_fill->stop();
    m_displayedOffset = m_offset;
    m_displayedCharacter = double(m_character);
    QWidget::update();
}

void ScriptTextViewport::update(const QString& text, qsizetype character, double fontSize, int visibleLines,
                                bool green, bool animate)
{
    if (text == m_text && fontSize == m_fontSize && character == m_character && visibleLines == m_visibleLines
        && green == m_green && width() == m_measuredWidth && height() == m_measuredHeight) {
        // With nothing changed, a call that allows animation leaves a running slide alone; one
        // that does not ends it at its target.
        if (!animate)
            stop();
        return;
    }
    const bool sameLayout = text == m_text && fontSize == m_fontSize;
    m_text = text;
    m_fontSize = fontSize;
    m_visibleLines = visibleLines;
    m_green = green;
    // Zeroing the measured width makes rebuildIfNeeded() wrap again even though the view's width
    // is the same. It stays zero until the view is wider than 1, so the wrap then happens on a
    // later update or resize.
    if (!sameLayout) {
        m_measuredWidth = 0;
        stop();
    }
    const qsizetype previous = m_character;
    m_character = character;
    rebuildIfNeeded();
    m_measuredHeight = height();
    render(sameLayout && animate && previous < character);
}

// The new offset must be set before stop(), which copies it into the displayed one; the old
// displayed offset belonged to other line breaks.
bool ScriptTextViewport::rebuildIfNeeded()
{
    if (width() <= 1 || width() == m_measuredWidth)
        return false;
    m_measuredWidth = width();
    m_lines = ScriptVisualLine::wrap(m_text, width(), m_fontSize);
    m_offset = scrollOffset(m_lines, double(m_character), rowHeight(), height(), m_visibleLines);
    stop();
    return true;
}

void ScriptTextViewport::render(bool animate)
{
    if (m_lines.empty()) {
        QWidget::update();
        return;
    }
    // Starting from the drawn offset, not the old target, lets a slide that is interrupted halfway
    // go on without a jump.
    const double displayed = m_displayedOffset;
    m_offset = scrollOffset(m_lines, double(m_character), rowHeight(), height(), m_visibleLines);
    // At font size 22 a row is 30, so with three visible lines a move of up to 90 slides and a
    // longer one snaps. The fill below is decided separately and may still animate.
    const bool slide = animate && std::abs(m_offset - displayed) <= m_visibleLines * rowHeight();
    m_slide->stop();
    if (slide && m_offset != displayed) {
        m_slide->setStartValue(displayed);
        m_slide->setEndValue(m_offset);
        m_slide->start();
    } else {
        m_displayedOffset = m_offset;
    }
    const double fromCharacter = m_displayedCharacter;
    m_fill->stop();
    if (animate && fromCharacter < double(m_character)) {
        m_fill->setStartValue(fromCharacter);
        m_fill->setEndValue(double(m_character));
        m_fill->start();
    } else {
        m_displayedCharacter = double(m_character);
    }
    // The text of the rows drawn, for screen readers.
    const auto [first, end] = rowBand(m_offset, rowHeight(), m_visibleLines, int(m_lines.size()));
    QStringList texts;
    for (int i = first; i < end; ++i)
        texts.append(m_lines[size_t(i)].text);
    setAccessibleDescription(texts.join(QLatin1Char(' ')));
    QWidget::update();
}

QColor ScriptTextViewport::highlight() const
{
    return m_green ? ScriptReaderStyle::accent() : QColor(Qt::white);
}

// A height change alone also needs a new offset, since fewer or more rows fit and the last top row
// moves.
void ScriptTextViewport::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (!rebuildIfNeeded() && height() == m_measuredHeight)
        return;
    m_measuredHeight = height();
    render(false);
}

void ScriptTextViewport::hideEvent(QHideEvent* event)
{
    stop();
    QWidget::hideEvent(event);
}

void ScriptTextViewport::paintEvent(QPaintEvent*)
{
    if (m_lines.empty())
        return;
    QPainter painter(this);
    painter.setClipRect(rect());
    const double row = rowHeight();
    // The band follows the displayed offset, so the rows passing through during a slide are drawn,
    // not just those at its end.
    const auto [first, end] = rowBand(m_displayedOffset, row, m_visibleLines, int(m_lines.size()));
    QColor dim(Qt::white);
    dim.setAlphaF(0.42f);
    QColor read = highlight();
    read.setAlphaF(0.95f);
    for (int i = first; i < end; ++i) {
        const ScriptVisualLine& line = m_lines[size_t(i)];
        if (!line.layout)
            continue;
        const double y = row * i - m_displayedOffset;
        const QTextLine typeset = line.layout->lineAt(line.layoutLine);
        // The line's own origin in its paragraph's layout, moved to (0, y)
        // and centred in the row.
        const QPointF origin(-typeset.x(), y + (row - typeset.height()) / 2 - typeset.y());
        painter.setPen(dim);
        typeset.draw(&painter, origin);
        const double fraction = fill(line, m_displayedCharacter);
        if (fraction <= 0)
            continue;
        painter.save();
        painter.setClipRect(QRectF(0, y, std::min(std::max(line.width, 1.0), double(width())) * fraction, row),
                            Qt::IntersectClip);
        painter.setPen(read);
        typeset.draw(&painter, origin);
        painter.restore();
    }
}

} // namespace pierlane
