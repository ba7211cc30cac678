/*
 * Draws one line of text twice, a white base and a coloured copy above it that is clipped to a
 * growing width, so the line appears to fill up. update() is the entry point: it stores the text,
 * look and fill fraction, renders the two pixmaps again if the look changed, and then either sets
 * the clip width at once or animates towards it. While a fill runs, m_fillAnimation points to the
 * reused m_fillAnimator and maskWidth() reads the width from it; otherwise m_maskWidth counts. A
 * change of size ends a running fill and derives the width from the stored fraction.
 */
#include "music/views/InlineLyricLayerView.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QVariantAnimation>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace pierlane {

namespace {

QFont lyricLineFont(double fontSize)
{
    QFont font;
    // NaN, infinity, zero and negative sizes all become 1, since a font needs a positive pixel
    // size.
    const double size = std::isfinite(fontSize) && fontSize > 0 ? fontSize : 1;
    // The cap is applied before rounding to keep the conversion to int in range. A size of 0.3
    // rounds to 0 and is lifted to 1.
    font.setPixelSize(std::max(1, int(std::lround(std::min(size, 4096.0)))));
    font.setWeight(QFont::DemiBold);
    return font;
}

QPixmap lyricLinePixmap(const QString& text, const QFont& font, const QSizeF& size, double scale,
                        const QColor& colour)
{
    // Rounded up so that a fraction of a pixel at the edge is not lost: 101 units at a scale of
    // 1.5 are 151.5 and take 152 pixels. The lower limit of 1 avoids a null pixmap, which cannot
    // be painted on.
    const QSize pixels(std::max(1, int(std::ceil(size.width() * scale))),
                       std::max(1, int(std::ceil(size.height() * scale))));
    QPixmap pixmap(pixels);
    // With the ratio set, the painter below works in logical units, so font and rectangle need no
    // scaling of their own.
    pixmap.setDevicePixelRatio(scale);
    pixmap.fill(Qt::transparent);
    if (text.isEmpty())
        return pixmap;
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font);
    painter.setPen(colour);
    // One line from the top-left corner, never wrapped nor shortened.
    painter.drawText(QRectF(QPointF(0, 0), size), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
    return pixmap;
}

} // namespace

InlineLyricLayerView::InlineLyricLayerView(QWidget* parent)
    : QWidget(parent)
{
    // Clicks and the context menu go to the views behind.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    // The lyric views around the line give the accessible text.
    setAccessibleName(QString());
    renderText();
    // The rendering above gives the size hint a valid text size from the start, but is not
    // counted.
    m_renderCount = 0;
}

InlineLyricLayerView::~InlineLyricLayerView() = default;

double InlineLyricLayerView::targetFill(double fill, bool active)
{
    // An inactive line has no fill. Infinity counts as invalid here and gives 0, not 1, while
    // finite values are clamped, so 1.4 becomes 1.
    if (!active || !std::isfinite(fill))
        return 0;
    return std::clamp(fill, 0.0, 1.0);
}

double InlineLyricLayerView::fillAnimationSeconds(double fillDuration)
{
    // Tested apart because std::clamp() would pass NaN through. Infinity needs no such case: it is
    // clamped to 0.3.
    if (std::isnan(fillDuration))
        return 0.05;
    return std::clamp(fillDuration, 0.05, 0.3);
}

double InlineLyricLayerView::baseOpacity() const
{
    return m_active ? activeBaseOpacity : inactiveBaseOpacity;
}

double InlineLyricLayerView::highlightOpacity() const
{
    return m_active ? activeHighlightOpacity : 0;
}

bool InlineLyricLayerView::isFillAnimating() const
{
    return m_fillAnimation && m_fillAnimation->state() == QAbstractAnimation::Running;
}

double InlineLyricLayerView::maskWidth() const
{
    // During a fill m_maskWidth already holds the final width, so the width on screen has to come
    // from the animation.
    if (m_fillAnimation)
        return m_fillAnimation->currentValue().toDouble();
    return m_maskWidth;
}

void InlineLyricLayerView::stopFillAnimation()
{
    if (!m_fillAnimation)
        return;
    // Let go before stop(), so that a call arriving through the finished handler finds nothing to
    // stop and returns at once.
    m_fillAnimation = nullptr;
    m_fillAnimator->stop();
}

QSizeF InlineLyricLayerView::measure(const QString& text, double fontSize)
{
    const QFont font = lyricLineFont(fontSize);
    const QFontMetricsF metrics(font);
    const QRectF measured = metrics.boundingRect(QRectF(0, 0, 1e6, 1e6), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                                                 text);
    const double width = text.isEmpty() ? 0 : measured.width();
    // Whole units and lower limits give even an empty text a usable size, with at least the height
    // of a line of the font.
    return QSizeF(std::max(minimumTextWidth, std::ceil(width)),
                  std::max(minimumTextHeight, std::ceil(std::max(measured.height(), metrics.height()))));
}

// Text size and both pixmaps are renewed together, because paintEvent() places the pixmaps by that
// size. Needed after any change of text, font size, highlight colour or scale.
void InlineLyricLayerView::renderText()
{
    const QFont font = lyricLineFont(m_fontSize);
    m_textSize = measure(m_text, m_fontSize);
    m_base = lyricLinePixmap(m_text, font, m_textSize, m_scale, Qt::white);
    m_highlight = lyricLinePixmap(m_text, font, m_textSize, m_scale, m_highlightColor);
    ++m_renderCount;
}

void InlineLyricLayerView::update(const QString& text, double fill, bool active, bool animate, double fontSize,
                                  const QColor& highlightColor, double fillDuration)
{
    const double target = targetFill(fill, active);
    const bool lookChanged = text != m_text || !(fontSize == m_fontSize) || highlightColor != m_highlightColor;
    // The old state is kept before it is overwritten below; it decides whether a fill is animated
    // and where it starts.
    const bool wasActive = m_active;
    const double previousFraction = m_fraction;

    if (lookChanged) {
        m_text = text;
        m_fontSize = fontSize;
        m_highlightColor = highlightColor;
        renderText();
        updateGeometry();
    }
    m_active = active;
    m_fraction = target;

    const double boxWidth = width() > 0 ? width() : m_textSize.width();
    const double boxHeight = height() > 0 ? height() : m_textSize.height();
    // Read before the running fill is stopped. In a box 200 wide a fill from 0.25 to 0.5 runs from
    // 50 to 100; if 0.6 arrives when it has reached 80, the next one runs from 80 to 120.
    const double startWidth = m_fillAnimation ? m_fillAnimation->currentValue().toDouble() : previousFraction * boxWidth;
    const double endWidth = boxWidth * target;
    // The final width is stored at once, so whenever the animation ends or is stopped, maskWidth()
    // falls back to the right value.
    m_maskWidth = endWidth;
    m_maskHeight = boxHeight;

    // A fill is animated just when the line was active before, its look is the same and the target
    // moved. A line that has just become active, or has a new text, jumps to its fill. An
    // unchanged target leaves a running fill to finish.
    if (!(active && animate)) {
        stopFillAnimation();
    } else if (wasActive) {
        if (lookChanged) {
            stopFillAnimation();
        } else if (target != previousFraction) {
            // Restarted from the width on screen, so frequent updates
            // neither jump back nor pile up.
            stopFillAnimation();
            if (!m_fillAnimator) {
                m_fillAnimator = new QVariantAnimation(this);
                m_fillAnimator->setEasingCurve(QEasingCurve::Linear);
                // QWidget::update() is named in full because this class's own update() hides it.
                connect(m_fillAnimator, &QVariantAnimation::valueChanged, this, [this] { QWidget::update(); });
                connect(m_fillAnimator, &QAbstractAnimation::finished, this, [this] {
                    // A fill stopped on purpose is already let go.
                    stopFillAnimation();
                    QWidget::update();
                });
            }
            m_fillAnimator->setStartValue(startWidth);
            m_fillAnimator->setEndValue(endWidth);
            m_fillAnimator->setDuration(int(std::lround(fillAnimationSeconds(fillDuration) * 1000)));
            m_fillAnimation = m_fillAnimator;
            m_fillAnimator->start();
        }
    } else if (lookChanged) {
        stopFillAnimation();
    }
    QWidget::update();
}

void InlineLyricLayerView::backingPropertiesChanged()
{
    const QWindow* handle = window() ? window()->windowHandle() : nullptr;
    // Without a native window a scale of 2 is assumed. showEvent() and the screen change event ask
    // again, and the pixmaps are rendered anew if the answer differs.
    const double scale = handle ? handle->devicePixelRatio() : 2;
    if (scale == m_scale || !(scale > 0))
        return;
    m_scale = scale;
    renderText();
    QWidget::update();
}

QSize InlineLyricLayerView::sizeHint() const
{
    return QSize(int(std::ceil(m_textSize.width())), int(std::ceil(m_textSize.height())));
}

QSize InlineLyricLayerView::minimumSizeHint() const
{
    return sizeHint();
}

void InlineLyricLayerView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A new size stops a running fill; the mask takes the fraction of the
    // new width.
    if (m_laidOutSize != size())
        stopFillAnimation();
    m_laidOutSize = size();
    // The fraction survives a resize, the width does not: at 0.5 a change from 200 to 300 moves
    // the mask from 100 to 150.
    m_maskWidth = width() * m_fraction;
    m_maskHeight = height();
}

void InlineLyricLayerView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    backingPropertiesChanged();
}

bool InlineLyricLayerView::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::ScreenChangeInternal)
        backingPropertiesChanged();
    return handled;
}

void InlineLyricLayerView::paintEvent(QPaintEvent*)
{
    if (m_text.isEmpty())
        return;
    QPainter painter(this);
    // Natural alignment: a right-to-left line starts at the right edge.
    const double x = m_text.isRightToLeft() ? width() - m_textSize.width() : 0;
    // Text wider than the widget is cut at its edge. For a right-to-left line x is then negative,
    // so the start of the text stays visible and its end is cut.
    painter.setClipRect(rect());
    painter.setOpacity(baseOpacity());
    painter.drawPixmap(QPointF(x, 0), m_base);
    const double revealed = maskWidth();
    if (highlightOpacity() <= 0 || revealed <= 0)
        return;
    // Narrows the clip set above instead of replacing it, so the highlight stays inside the widget
    // even if the width runs past its edge.
    painter.setClipRect(QRectF(0, 0, revealed, m_maskHeight), Qt::IntersectClip);
    painter.setOpacity(highlightOpacity());
    painter.drawPixmap(QPointF(x, 0), m_highlight);
}

} // namespace pierlane
