/*
 * Draws a fixed sample track and hosts one CircularControl child that flips the store's playing
 * flag. A press calls setMediaPlaying, and the store's mediaPlayingChanged signal leads back into
 * refresh(), which swaps the control and repaints; the widget keeps no playing state of its own.
 * Sizes come from layout(), fed by the stored metrics height and width, while positions are
 * centred in the widget's real height(). place() and paintEvent() each work out the same text row
 * and column, so a change to that arithmetic must be made in both or the control drifts from the
 * text.
 */
#include "widgets/MediaWidget.h"

#include "dock/model/DockStore.h"
#include "widgets/kit/CircularControl.h"
#include "widgets/kit/MusicArtworkFace.h"
#include "widgets/kit/NativeTypography.h"
#include "widgets/kit/WidgetStyle.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace pierlane {

namespace {

constexpr double sampleMediaColumnSpacing = 5;
constexpr double sampleMediaTitleGap = 3;
constexpr double sampleMediaSubtitleHeight = 14;
constexpr double sampleMediaLineHeight = 2;

QFont sampleMediaTitleFont(double size)
{
    QFont font = QApplication::font();
    // setPixelSize takes whole pixels; layout() only hands out 11 or 12, so the cast loses
    // nothing.
    font.setPixelSize(int(size));
    font.setWeight(QFont::Medium);
    return font;
}

} // namespace

void SampleArtwork::paint(QPainter& painter, const QRectF& rect)
{
    const double w = rect.width();
    const double h = rect.height();
    QPainterPath clip;
    clip.addRoundedRect(rect, 7, 7);
    // The painter belongs to the caller, who goes on drawing with it; without this pair of save
    // and restore the clip, pen and brush would leak into later drawing.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Intersecting keeps a clip the caller has already set; replacing it would let the artwork
    // spill outside.
    painter.setClipPath(clip, Qt::IntersectClip);
    painter.fillRect(rect, QColor(39, 70, 83));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(231, 182, 141));
    painter.drawEllipse(QRectF(rect.left() + 0.49 * w, rect.top() + 0.16 * h, 0.28 * w, 0.28 * h));
    QPainterPath hill;
    hill.moveTo(rect.left(), rect.top() + 0.7 * h);
    // The curve only bends towards its control point: at mid width it lies at 0.25 * 0.7 + 0.5 *
    // 0.2 + 0.25 * 0.55, about 0.41 of the height. The ellipse reaches down to 0.44, so filling
    // the hill afterwards hides its foot.
    hill.quadTo(QPointF(rect.left() + 0.5 * w, rect.top() + 0.2 * h), QPointF(rect.right(), rect.top() + 0.55 * h));
    hill.lineTo(rect.right(), rect.bottom());
    hill.lineTo(rect.left(), rect.bottom());
    hill.closeSubpath();
    painter.fillPath(hill, QColor(97, 128, 120));
    painter.restore();
}

// Two height limits, 48 and 70, make three tiers, and each limit belongs to the taller one. Height
// 60 and width 240 give artwork 36, title 11, control 26, a subtitle and a progress line; a width
// of exactly 235 gives no line.
MediaWidget::Layout MediaWidget::layout(double height, double width)
{
    Layout result;
    const bool small = height < 70;
    result.spacing = small ? 8 : 10;
    result.artworkSize = height < 48 ? 28 : (small ? 36 : 48);
    result.titleSize = small ? 11 : 12;
    result.subtitle = height >= 48;
    result.progressLine = height >= 48 && width > 235;
    result.controlSize = small ? 26 : 30;
    return result;
}

MediaWidget::MediaWidget(DockStore& store, WidgetMetrics metrics, double width, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_metrics(metrics)
    , m_width(width)
{
    setObjectName(QStringLiteral("MediaWidget"));
    setToolTip(helpText);
    connect(&m_store, &DockStore::mediaPlayingChanged, this, &MediaWidget::refresh);
    // The signal reports later changes only, so the first control has to be built here.
    refresh();
}

void MediaWidget::setEnvironment(const WidgetEnvironment& environment)
{
    // Kept as well as passed on, because refresh() hands it to each control it builds later.
    m_environment = environment;
    if (m_control)
        m_control->setEnvironment(environment);
    update();
}

void MediaWidget::setWidgetWidth(double width)
{
    m_width = width;
    update();
}

void MediaWidget::refresh()
{
    // The symbol shows what a press will do, not the current state: pause while playing.
    const QString symbol = m_store.mediaPlaying() ? QStringLiteral("pause.fill") : QStringLiteral("play.fill");
    if (!m_control || m_control->symbol() != symbol) {
        delete m_control;
        // The size is fixed at construction. That holds because controlSize depends on the metrics
        // height alone, which is never reassigned, and not on the width that setWidgetWidth
        // changes.
        m_control = new CircularControl(symbol, controlLabel, WidgetStyle::primary(true), false,
                                        currentLayout().controlSize, false, true, std::nullopt,
                                        [this] { m_store.setMediaPlaying(!m_store.mediaPlaying()); }, this);
        m_control->setEnvironment(m_environment);
        // Qt leaves a child hidden when it is created under a parent that is already visible.
        m_control->show();
    }
    place();
    update();
}

QRectF MediaWidget::artworkRect() const
{
    const double side = currentLayout().artworkSize;
    return QRectF(0, (height() - side) / 2, side, side);
}

void MediaWidget::place()
{
    if (!m_control)
        return;
    const Layout sizes = currentLayout();
    const double lines = sizes.titleSize + 4 + (sizes.subtitle ? sampleMediaTitleGap + sampleMediaSubtitleHeight : 0);
    const double row = std::max(lines, sizes.controlSize);
    const double column = row + (sizes.progressLine ? sampleMediaColumnSpacing + sampleMediaLineHeight : 0);
    const double top = (height() - column) / 2;
    m_control->setGeometry(QRectF(width() - sizes.controlSize, top + (row - sizes.controlSize) / 2,
                                  sizes.controlSize, sizes.controlSize)
                               .toRect());
}

void MediaWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The control hangs on the right edge, so it must move with each resize; the painted parts
    // find their place anew on each paint.
    place();
}

void MediaWidget::paintEvent(QPaintEvent*)
{
    const Layout sizes = currentLayout();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    MusicArtworkFace::paint(painter, artworkRect(), m_store.mediaPlaying(), SampleArtwork::paint);

    const double left = sizes.artworkSize + sizes.spacing;
    const double columnWidth = std::max(0.0, width() - left);
    const double lines = sizes.titleSize + 4 + (sizes.subtitle ? sampleMediaTitleGap + sampleMediaSubtitleHeight : 0);
    const double row = std::max(lines, sizes.controlSize);
    const double column = row + (sizes.progressLine ? sampleMediaColumnSpacing + sampleMediaLineHeight : 0);
    const double top = (height() - column) / 2;
    const double textWidth = std::max(0.0, columnWidth - sizes.controlSize - 8);
    // Without a subtitle the control is taller than the text: 15 against 26 at height 40, so the
    // title starts 5.5 below the top of the row.
    double y = top + (row - lines) / 2;
    painter.setFont(sampleMediaTitleFont(sizes.titleSize));
    painter.setPen(WidgetStyle::primary(m_environment.darkAppearance));
    // fontMetrics() measures the font now set on the painter, so setFont must come before the text
    // is elided.
    painter.drawText(QRectF(left, y, textWidth, sizes.titleSize + 4), Qt::AlignLeft | Qt::AlignVCenter,
                     painter.fontMetrics().elidedText(sampleTitle, Qt::ElideRight, int(textWidth)));
    y += sizes.titleSize + 4 + sampleMediaTitleGap;
    if (sizes.subtitle) {
        painter.setFont(NativeTypography::label());
        painter.setPen(WidgetStyle::secondary(m_environment.darkAppearance));
        painter.drawText(QRectF(left, y, textWidth, sampleMediaSubtitleHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         painter.fontMetrics().elidedText(sampleSubtitle, Qt::ElideRight, int(textWidth)));
    }
    if (sizes.progressLine) {
        // A fixed line: the sample never advances.
        const QRectF line(left, top + row + sampleMediaColumnSpacing, columnWidth, sampleMediaLineHeight);
        const double radius = sampleMediaLineHeight / 2;
        painter.setPen(Qt::NoPen);
        painter.setBrush(WidgetStyle::hover());
        painter.drawRoundedRect(line, radius, radius);
        painter.setBrush(WidgetStyle::withOpacity(WidgetStyle::secondary(m_environment.darkAppearance), 0.7));
        // Painted over the full track. With a column 196 wide the filled part is 196 * 0.36, about
        // 70.6.
        painter.drawRoundedRect(QRectF(line.topLeft(), QSizeF(line.width() * sampleProgress, line.height())), radius,
                                radius);
    }
}

} // namespace pierlane
