/*
 * Shows a session as a picture from the avatar cache or, until one arrives and decodes, as a bot
 * drawn from the session's identity. Both setters go through restart(), which starts a lookup only
 * when the wanted key changes and drops the old picture. The answer fills m_raster and asks for a
 * repaint, and paintEvent() chooses between picture and bot.
 */
#include "agents/views/AgentBotAvatarView.h"

#include "agents/AgentBotAvatarCache.h"
#include "agents/AgentBotIdentity.h"
#include "widgets/kit/AccessibilityHiding.h"
#include "widgets/kit/WidgetBackingSurface.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace pierlane {

// Positions and sizes are fractions of the side s. With a canvas of 24 by 24 the head starts at
// (4.32, 5.76), measures 15.36 by 13.2 and has corners of radius 3.84.
AgentBotDrawing AgentBotDrawing::layout(const QSizeF& canvas, double hue, int variant)
{
    // A canvas wider than tall takes the height's scale and stays anchored
    // at the top-left corner; the background still covers all of it.
    const double s = std::min(canvas.width(), canvas.height());
    const auto box = [s](double x, double y, double w, double h) { return QRectF(x * s, y * s, w * s, h * s); };
    AgentBotDrawing drawing;
    // A hue outside 0 to 1 would make an invalid colour, hence the clamp.
    drawing.colour = QColor::fromHsvF(float(std::clamp(hue, 0.0, 1.0)), float(saturation), float(brightness), 1.0f);
    drawing.background = QRectF(QPointF(0, 0), canvas);
    drawing.head = box(0.18, 0.24, 0.64, 0.55);
    drawing.headRadius = 0.16 * s;
    // One session in three, by its key, gets the narrow eyes.
    const double eyeHeight = variant == 1 ? 0.07 : 0.12;
    drawing.leftEye = box(0.34, 0.43, 0.09, eyeHeight);
    drawing.rightEye = box(0.57, 0.43, 0.09, eyeHeight);
    drawing.eyeRadius = 0.04 * s;
    drawing.mouth = box(0.41, 0.64, 0.18, 0.035);
    drawing.mouthRadius = 0.015 * s;
    drawing.antenna = box(0.45, 0.11, 0.1, 0.1);
    return drawing;
}

void AgentBotDrawing::paint(QPainter& painter) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    QColor wash = colour;
    wash.setAlphaF(float(backgroundOpacity));
    painter.fillRect(background, wash);
    const auto fill = [&painter](const QRectF& rect, double radius, const QColor& paint) {
        QPainterPath path = WidgetBackingSurface::shape(rect, radius);
        path.setFillRule(Qt::WindingFill);
        painter.fillPath(path, paint);
    };
    // The head goes before eyes and mouth, which lie inside it and would otherwise be covered.
    fill(head, headRadius, colour);
    fill(leftEye, eyeRadius, Qt::black);
    fill(rightEye, eyeRadius, Qt::black);
    fill(mouth, mouthRadius, Qt::black);
    QPainterPath light;
    light.setFillRule(Qt::WindingFill);
    light.addEllipse(antenna);
    painter.fillPath(light, colour);
    painter.restore();
}

AgentBotAvatarView::AgentBotAvatarView(AgentActivitySession session, double size, bool visible,
                                       AgentBotAvatarCache* cache, QWidget* parent)
    : QWidget(parent)
    , m_session(std::move(session))
    , m_size(size)
    , m_visible(visible)
    , m_cache(cache)
{
    const int side = qRound(size);
    setFixedSize(side, side);
    setAttribute(Qt::WA_TranslucentBackground);
    hideFromAccessibility(this);
    restart();
}

AgentBotAvatarView::~AgentBotAvatarView()
{
    // Going away cancels a lookup still running.
    delete m_run.data();
}

void AgentBotAvatarView::setSession(const AgentActivitySession& session)
{
    m_session = session;
    restart();
    update();
}

// Does not hide the widget: when not visible, the lookup is cancelled, the picture dropped and the
// drawn bot painted.
void AgentBotAvatarView::setAvatarVisible(bool visible)
{
    m_visible = visible;
    restart();
    update();
}

void AgentBotAvatarView::restart()
{
    // The lookup is identified by the key while visible and by nothing
    // while not: it runs again only when that changes.
    const std::optional<QString> key = m_visible ? std::optional<QString>(AgentBotIdentity(m_session).key)
                                                 : std::nullopt;
    // m_started tells the first call apart, as m_runKey may equal an empty key before anything has
    // run. A finished lookup also counts, so one that brought no picture is not repeated for the
    // same key.
    if (m_started && key == m_runKey)
        return;
    m_started = true;
    m_runKey = key;
    // Replacing the run cancels it: the cache answers a gone caller never.
    delete m_run.data();
    // Cleared before the cache is asked, so one session's picture never stands for another; the
    // bot shows meanwhile.
    m_raster.reset();
    if (!key || !m_cache)
        return;
    auto* run = new QObject(this);
    // Set before the cache is asked, so that an answer given during the call itself passes the
    // check below.
    m_run = run;
    m_cache->avatar(*key, run, [this, run](const std::optional<QByteArray>& picture) {
        if (m_run != run)
            return;
        m_run = nullptr;
        // The run is the context of the callback now executing, so it is freed later from the
        // event loop rather than here.
        run->deleteLater();
        // Bytes that do not decode leave the drawn bot.
        QImage image;
        if (picture && image.loadFromData(*picture))
            m_raster = std::move(image);
        update();
    });
}

QSize AgentBotAvatarView::sizeHint() const
{
    const int side = qRound(m_size);
    return QSize(side, side);
}

void AgentBotAvatarView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF square(0, 0, m_size, m_size);
    painter.setClipPath(WidgetBackingSurface::shape(square, cornerFraction * m_size));
    if (m_raster) {
        // Scaled to fill, centred.
        const QSizeF picture = QSizeF(m_raster->size()).scaled(square.size(), Qt::KeepAspectRatioByExpanding);
        QRectF target(QPointF(0, 0), picture);
        target.moveCenter(square.center());
        painter.drawImage(target, *m_raster);
        return;
    }
    const AgentBotIdentity identity(m_session);
    AgentBotDrawing::layout(square.size(), identity.hue, identity.variant).paint(painter);
}

} // namespace pierlane
