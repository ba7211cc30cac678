/*
 * Shows the playing track as artwork, title, second line, transport buttons and scrubber, or an
 * idle prompt when there is no item. The static layout() turns item, status and height into sizes
 * and flags, and rebuild() uses them to create or drop the child widgets whenever the service
 * reports a new item or status. place() positions the children, while paintEvent() draws artwork
 * and text through a cache. Both work from the stored m_layout and textColumn(), so the text and
 * the scrubber below it line up only while their arithmetic agrees.
 */
#include "widgets/LiveMediaWidget.h"

#include "music/NowPlayingService.h"
#include "widgets/kit/CircularControl.h"
#include "widgets/kit/MusicArtworkFace.h"
#include "widgets/MusicScrubber.h"
#include "widgets/kit/NativeTypography.h"
#include "widgets/kit/SymbolCatalog.h"
#include "widgets/kit/WidgetStyle.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace pierlane {

namespace {

QFont mediaTitleFont(double size)
{
    QFont font = QApplication::font();
    // Pixel sizes are whole numbers, so a fractional size is cut: 11.5 would give 11.
    font.setPixelSize(int(size));
    font.setWeight(QFont::Medium);
    return font;
}

// Used by both place() and paintPicture(); the two must reserve the same height or the scrubber
// would drift from the text.
constexpr double mediaSecondLineHeight = 14;
constexpr double mediaSkipGap = 4;

} // namespace

// MARK: Idle prompt and note tile

MusicIdlePrompt::Layout MusicIdlePrompt::layout(double height)
{
    // The switch at 70 is repeated in LiveMediaWidget::layout(), with the same spacing, symbol and
    // title sizes, so the idle and the playing face keep one scale.
    const bool small = height < 70;
    return Layout{small ? 8.0 : 10.0, small ? 14.0 : 20.0, small ? 11.0 : 12.0};
}

void MusicIdlePrompt::paint(QPainter& painter, const QRectF& area, double height, const QColor& ink,
                            const QColor& quietInk)
{
    const Layout sizes = layout(height);
    // The glyph starts at the left edge, centred vertically. At a height of 60 it is 14 wide and
    // the gap is 8, so the text starts 22 from the left.
    const QRectF glyph(area.left(), area.center().y() - sizes.symbolSize / 2, sizes.symbolSize, sizes.symbolSize);
    SymbolCatalog::paint(painter, glyph, symbol, sizes.symbolSize, quietInk);
    const QFont font = mediaTitleFont(sizes.textSize);
    painter.setFont(font);
    painter.setPen(ink);
    // In an area narrower than glyph and gap the width stops at 0, so the elision below never gets
    // a negative width.
    const QRectF textArea(glyph.right() + sizes.spacing, area.top(),
                          std::max(0.0, area.right() - glyph.right() - sizes.spacing), area.height());
    painter.drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter,
                     painter.fontMetrics().elidedText(text, Qt::ElideRight, int(textArea.width())));
}

double MusicNoteTile::cornerRadius(double size)
{
    // The limit itself belongs to the smaller radius: a 36 square gets 5, a 48 one gets 7.
    return size > 36 ? 7 : 5;
}

void MusicNoteTile::paint(QPainter& painter, const QRectF& square, double symbolSize, const QColor& quietInk)
{
    const double radius = cornerRadius(square.width());
    QPainterPath shape;
    shape.addRoundedRect(square, radius, radius);
    // Keeps the render hint set here from leaking into what the caller draws next.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(shape, WidgetStyle::inner());
    const QRectF glyph(square.center().x() - symbolSize / 2, square.center().y() - symbolSize / 2, symbolSize,
                       symbolSize);
    SymbolCatalog::paint(painter, glyph, MusicIdlePrompt::symbol, symbolSize, quietInk);
    painter.restore();
}

// MARK: Transport

double MusicTransportControls::foldFactor(double width)
{
    // std::clamp() would hand a NaN straight through to the geometry and opacity, so a width that
    // is not finite folds the skip buttons away.
    if (!std::isfinite(width))
        return 0;
    // Runs from 0 at a width of 234 to 1 at 290, smoothed so that it starts and ends gently. At
    // 248 x is 0.25 and the result about 0.16; at 262 both are 0.5.
    const double x = std::clamp((width - 234) / 56, 0.0, 1.0);
    return x * x * (3 - 2 * x);
}

MusicTransportControls::MusicTransportControls(NowPlayingService* service, double width, double size,
                                               QWidget* parent)
    : QWidget(parent)
    , m_service(service)
    , m_width(width)
    , m_size(size)
{
    setObjectName(QStringLiteral("music-transport"));
    const QColor accent = WidgetStyle::primary(true);
    // Makes the click action for a skip button. Service and enabled state are tested when the
    // click runs, not when the button is built, so a command that has become pending since then
    // blocks it.
    auto send = [this](int command) {
        return [this, command] {
            if (m_service && isEnabled())
                m_service->command(command);
        };
    };
    // Each skip button lives in a frame of its own. Child widgets are clipped to their parent, so
    // narrowing the frame in placeButtons() cuts the button off without scaling it.
    m_previousFrame = new QWidget(this);
    m_previous = new CircularControl(QStringLiteral("backward.end.fill"), previousLabel, accent, false, skipSize, false,
                                     true, std::nullopt, send(NowPlayingService::previousTrack), m_previousFrame);
    m_nextFrame = new QWidget(this);
    m_next = new CircularControl(QStringLiteral("forward.end.fill"), nextLabel, accent, false, skipSize, false, true,
                                 std::nullopt, send(NowPlayingService::nextTrack), m_nextFrame);
    // The frame takes ownership of its effect. placeButtons() casts graphicsEffect() back to this
    // type, so both frames need one before the first refresh().
    for (QWidget* frame : {m_previousFrame, m_nextFrame})
        frame->setGraphicsEffect(new QGraphicsOpacityEffect(frame));
    if (m_service) {
        connect(m_service, &NowPlayingService::itemChanged, this, &MusicTransportControls::refresh);
        connect(m_service, &NowPlayingService::commandPendingChanged, this, &MusicTransportControls::refresh);
    }
    // Creates the play/pause button, which does not exist before this call, and places all three.
    refresh();
}

void MusicTransportControls::setEnvironment(const WidgetEnvironment& environment)
{
    for (CircularControl* control : {m_previous, m_playPause, m_next})
        if (control)
            control->setEnvironment(environment);
}

void MusicTransportControls::setWidgetWidth(double width)
{
    if (width == m_width)
        return;
    // The fold follows this width of the whole widget, not the width of the transport itself.
    // sizeHint() depends on it too, hence the updateGeometry() call.
    m_width = width;
    placeButtons();
    updateGeometry();
}

QSize MusicTransportControls::sizeHint() const
{
    // Room for two skip frames and the middle button, rounded up so that a fractional width during
    // folding does not clip the last pixel.
    return QSize(int(std::ceil(2 * skipFrameWidth() + m_size)), int(std::ceil(m_size)));
}

void MusicTransportControls::refresh()
{
    const bool playing = m_service && m_service->item() && m_service->item()->isPlaying();
    const QString symbol = playing ? QStringLiteral("pause.fill") : QStringLiteral("play.fill");
    // A change between playing and paused replaces the button, since symbol, label and action are
    // given at construction. With the same symbol it stays, so a mere track change does not
    // disturb it.
    if (!m_playPause || m_playPause->symbol() != symbol) {
        // Carried over from the old button. Without it the new one would fall back to default
        // settings until the next setEnvironment(). The first button has no predecessor and starts
        // with the defaults.
        const WidgetEnvironment environment = m_playPause ? m_playPause->environment() : WidgetEnvironment{};
        delete m_playPause;
        m_playPause = new CircularControl(symbol, playing ? pauseLabel : resumeLabel, WidgetStyle::primary(true),
                                          false, m_size, false, true, std::nullopt,
                                          [this] {
                                              if (m_service && isEnabled())
                                                  m_service->command(NowPlayingService::toggle);
                                          },
                                          this);
        m_playPause->setEnvironment(environment);
        m_playPause->show();
    }
    // Between a tap and its confirmation no button takes another.
    setEnabled(!(m_service && m_service->commandPending()));
    // A newly created button has no geometry yet, so placement has to follow each refresh().
    placeButtons();
}

void MusicTransportControls::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeButtons();
}

void MusicTransportControls::placeButtons()
{
    const double t = foldFactor(m_width);
    // Both frames shrink with the fold and the middle button slides along: it starts at frame, and
    // the next frame starts right after it. At t = 0 only the middle button is left, at x 0.
    const double frame = skipFrame * t;
    const double middle = height() / 2.0;
    const bool shown = t > 0;
    for (QWidget* skip : {m_previousFrame, m_nextFrame}) {
        skip->setVisible(shown);
        // Disabled as well as hidden when folded away. Enabling a frame here does not override a
        // pending command, because a child of a disabled widget stays disabled.
        skip->setEnabled(shown);
        static_cast<QGraphicsOpacityEffect*>(skip->graphicsEffect())->setOpacity(t);
    }
    m_previousFrame->setGeometry(QRectF(0, middle - skipSize / 2, frame, skipSize).toAlignedRect());
    // Trailing-aligned: the button and the gap after it keep to the right.
    m_previous->setGeometry(QRectF(frame - skipFrame, 0, skipSize, skipSize).toRect());
    if (m_playPause)
        m_playPause->setGeometry(QRectF(frame, middle - m_size / 2, m_size, m_size).toRect());
    m_nextFrame->setGeometry(QRectF(frame + m_size, middle - skipSize / 2, frame, skipSize).toAlignedRect());
    // Leading-aligned: the gap before the button keeps to the left.
    m_next->setGeometry(QRectF(mediaSkipGap, 0, skipSize, skipSize).toRect());
}

// MARK: Face

LiveMediaWidget::Layout LiveMediaWidget::layout(const std::optional<PlayingItem>& item, const QString& status,
                                                double height)
{
    // Depends on its arguments alone, so a given item, status and height always lead to the same
    // face. A height of 60 gives 36 artwork, an 11 title and a 26 button; 80 gives 48, 12 and 30.
    Layout result;
    const bool small = height < 70;
    result.spacing = small ? 8 : 10;
    result.titleSize = small ? 11 : 12;
    result.controlSize = small ? 26 : 30;
    result.noteSymbolSize = small ? 14 : 20;
    result.artworkSize = height < 48 ? 28 : (small ? 36 : 48);
    // Without an item the sizes above are still filled in, but the function returns before it sets
    // a second line or scrubber.
    if (!item) {
        result.idle = true;
        result.toolTip = MusicIdlePrompt::text;
        result.title = MusicIdlePrompt::text;
        return result;
    }
    result.idle = false;
    result.toolTip = status;
    // An item without a title borrows the idle text while keeping its controls. In the same way a
    // missing artist falls back to the status, and below a height of 48 there is no second line at
    // all.
    result.title = item->title.value_or(MusicIdlePrompt::text);
    if (height >= 48)
        result.secondLine = item->artist ? *item->artist : status;
    // A missing or zero duration gives no scrubber, as there is no length to show progress
    // against. The times need a scrubber and a height of 76 or more.
    result.scrubber = item->duration && *item->duration > 0;
    result.scrubberTimes = result.scrubber && height >= 76;
    return result;
}

LiveMediaWidget::LiveMediaWidget(NowPlayingService* service, AppNotifications& notifications, WidgetMetrics metrics,
                                 double width, std::function<void(bool)> hold, QWidget* parent)
    : QWidget(parent)
    , m_service(service)
    , m_notifications(notifications)
    , m_metrics(metrics)
    , m_width(width)
    , m_hold(std::move(hold))
{
    setObjectName(QStringLiteral("LiveMediaWidget"));
    if (m_service) {
        connect(m_service, &NowPlayingService::itemChanged, this, &LiveMediaWidget::rebuild);
        connect(m_service, &NowPlayingService::statusChanged, this, &LiveMediaWidget::rebuild);
        // New artwork changes neither the layout nor the children, so a repaint is enough.
        // qOverload picks the update() without arguments from its overloads.
        connect(m_service, &NowPlayingService::artworkChanged, this, qOverload<>(&QWidget::update));
    }
    rebuild();
}

LiveMediaWidget::Layout LiveMediaWidget::currentLayout() const
{
    // Works without a service too: no item leads to the idle layout, with a fixed status in place
    // of the service's.
    return layout(m_service ? m_service->item() : std::nullopt,
                  m_service ? m_service->status() : QStringLiteral("Nothing playing"), m_metrics.height);
}

void LiveMediaWidget::setEnvironment(const WidgetEnvironment& environment)
{
    m_environment = environment;
    if (m_transport)
        m_transport->setEnvironment(environment);
    if (m_scrubber)
        m_scrubber->setEnvironment(environment);
    update();
}

void LiveMediaWidget::setWidgetWidth(double width)
{
    m_width = width;
    // The transport must learn the new width before place() runs, because place() and textColumn()
    // read its sizeHint(), which shrinks as the skip buttons fold.
    if (m_transport)
        m_transport->setWidgetWidth(width);
    place();
}

// Compares the new layout with the children that exist and replaces only those that no longer fit,
// so a new track normally keeps its transport and scrubber.
void LiveMediaWidget::rebuild()
{
    const Layout next = currentLayout();
    setToolTip(next.toolTip);
    setAccessibleName(next.idle ? MusicIdlePrompt::text : next.title);
    if (next.idle) {
        delete m_transport;
        m_transport = nullptr;
    } else if (!m_transport || m_transport->buttonSize() != next.controlSize) {
        delete m_transport;
        m_transport = new MusicTransportControls(m_service, m_width, next.controlSize, this);
        // Children made here may arrive long after setEnvironment() was called, so they get the
        // stored environment at once. The scrubber below is treated alike.
        m_transport->setEnvironment(m_environment);
        m_transport->show();
    }
    // Whether times are shown is given to the scrubber at construction, so a change in it means a
    // new scrubber. It is deleted here and made again by the block below if the layout still wants
    // one.
    const bool scrubberChanged = m_scrubber && (!next.scrubber || m_scrubber->showTimes() != next.scrubberTimes);
    if (scrubberChanged || (next.idle && m_scrubber)) {
        delete m_scrubber;
        m_scrubber = nullptr;
    }
    if (next.scrubber && !m_scrubber) {
        m_scrubber = new MusicScrubber(m_service, m_notifications, next.scrubberTimes, m_hold, this);
        m_scrubber->setEnvironment(m_environment);
        m_scrubber->show();
    }
    // Has to come before place(), which reads sizes and the second line from m_layout.
    m_layout = next;
    place();
    update();
}

QRectF LiveMediaWidget::artworkRect() const
{
    if (m_layout.idle)
        return {};
    const double side = m_layout.artworkSize;
    return QRectF(0, (height() - side) / 2, side, side);
}

QRectF LiveMediaWidget::textColumn() const
{
    // What is left between artwork and transport, with one spacing at each side. In a width of 300
    // with 48 artwork, spacing 10 and a transport 90 wide, the column starts at 58 and is 142
    // wide. Too little room gives 0, not a negative width.
    const double left = m_layout.artworkSize + m_layout.spacing;
    const double controls = m_transport ? m_transport->sizeHint().width() + m_layout.spacing : 0;
    return QRectF(left, 0, std::max(0.0, width() - left - controls), height());
}

void LiveMediaWidget::place()
{
    if (m_transport) {
        const QSize hint = m_transport->sizeHint();
        m_transport->setGeometry(width() - hint.width(), (height() - hint.height()) / 2, hint.width(), hint.height());
    }
    if (m_scrubber) {
        const QRectF column = textColumn();
        const double lines = m_layout.titleSize + 4 + (m_layout.secondLine ? mediaSecondLineHeight : 0);
        const double scrubberHeight = m_scrubber->sizeHint().height();
        // Text lines and scrubber are centred as one block, and the scrubber starts below the
        // lines. At height 80 with 30 of text and a scrubber 20 high, the block starts at 15 and
        // the scrubber at 45.
        const double top = (height() - lines - scrubberHeight) / 2 + lines;
        m_scrubber->setGeometry(QRectF(column.left(), top, column.width(), scrubberHeight).toRect());
    }
}

void LiveMediaWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

void LiveMediaWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QImage artwork = m_service ? m_service->artwork() : QImage();
    // Look is the cache key and at the same time the input for paintPicture(). Anything new that
    // changes the picture has to be added to it, or a stored picture could be shown after that
    // value changed.
    Look look;
    look.size = size();
    look.layout = m_layout;
    look.metricsHeight = m_metrics.height;
    look.dark = m_environment.darkAppearance;
    // QImage's cacheKey() changes when the image's contents change, so new artwork is noticed
    // without comparing pixels. 0 stands for no artwork.
    look.artwork = artwork.isNull() ? 0 : artwork.cacheKey();
    look.playing = m_service && m_service->item() && m_service->item()->isPlaying();
    if (!m_layout.idle) {
        look.artworkRect = artworkRect();
        look.textColumn = textColumn();
        look.scrubberHeight = m_scrubber ? m_scrubber->sizeHint().height() : 0;
    }
    // The artwork is scaled and the lines are laid out once; later frames
    // copy the picture.
    m_faceCache.paint(painter, QRectF(rect()), std::move(look), [this, &artwork](QPainter& face, const QRectF& area) {
        // paintPicture() works from an origin at 0, 0, so the painter is moved to the target area
        // first. The look was moved into the call above and is therefore read back from the
        // cache's key.
        face.translate(area.topLeft());
        paintPicture(face, *m_faceCache.key(), artwork);
    });
}

void LiveMediaWidget::paintPicture(QPainter& painter, const Look& look, const QImage& artwork) const
{
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink = WidgetStyle::primary(look.dark);
    const QColor quietInk = WidgetStyle::secondary(look.dark);
    const Layout& layout = look.layout;
    if (layout.idle) {
        // The sizes follow the metrics height, while the prompt is centred in the actual widget
        // size.
        MusicIdlePrompt::paint(painter, QRect(QPoint(0, 0), look.size), look.metricsHeight, ink, quietInk);
        return;
    }
    const double noteSymbol = layout.noteSymbolSize;
    MusicArtworkFace::paint(painter, look.artworkRect, look.playing, [&](QPainter& into, const QRectF& square) {
        if (artwork.isNull()) {
            MusicNoteTile::paint(into, square, noteSymbol, quietInk);
            return;
        }
        // Scaled to fill: the shorter side meets the square, the rest is cut.
        const QSizeF filled = QSizeF(artwork.size()).scaled(square.size(), Qt::KeepAspectRatioByExpanding);
        // Centred on the square, so both sides lose equally. A 640 by 480 image for a 48 square is
        // drawn 64 by 48, with 8 hanging over on the left and on the right.
        into.drawImage(QRectF(square.center().x() - filled.width() / 2, square.center().y() - filled.height() / 2,
                              filled.width(), filled.height()),
                       artwork);
    });

    const QRectF column = look.textColumn;
    const double titleLine = layout.titleSize + 4;
    const double lines = titleLine + (layout.secondLine ? mediaSecondLineHeight : 0);
    // The same centring as in place(), which puts the scrubber right under these lines.
    // scrubberHeight is 0 without a scrubber, and the text is then centred alone.
    double y = (look.size.height() - lines - look.scrubberHeight) / 2;
    painter.setFont(mediaTitleFont(layout.titleSize));
    painter.setPen(ink);
    painter.drawText(QRectF(column.left(), y, column.width(), titleLine), Qt::AlignLeft | Qt::AlignVCenter,
                     painter.fontMetrics().elidedText(layout.title, Qt::ElideRight, int(column.width())));
    y += titleLine;
    if (layout.secondLine) {
        painter.setFont(NativeTypography::label());
        painter.setPen(quietInk);
        painter.drawText(QRectF(column.left(), y, column.width(), mediaSecondLineHeight),
                         Qt::AlignLeft | Qt::AlignVCenter,
                         painter.fontMetrics().elidedText(*layout.secondLine, Qt::ElideRight, int(column.width())));
    }
}

} // namespace pierlane
