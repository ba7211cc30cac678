/*
 * Shows a frozen image of the screen in a window and reports one picked colour, or none, to a
 * handler. The factory grabs the image before it creates the window, so the overlay is not in its
 * own picture. Pointer moves and left presses read the image through the same lookup. A pick,
 * Escape, closing and destruction all end in one routine guarded by a flag, so the handler is
 * called at most once.
 */
#include "widgets/ColorSamplerOverlay.h"

#include "platform/ScreenCapture.h"

#include <QCloseEvent>
#include <QColorSpace>
#include <QColorTransform>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace pierlane {

namespace {

constexpr int samplerLoupeSize = 24;
constexpr int samplerLoupeOffset = 16;

} // namespace

ColorSamplerOverlay::ColorSamplerOverlay(QImage still, UtilityKit::ColorHandler handler, QWidget* parent)
    : QWidget(parent,
              Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::BypassWindowManagerHint)
    , m_still(std::move(still))
    , m_handler(std::move(handler))
{
    setObjectName(QStringLiteral("ColorSampler"));
    setAccessibleName(QStringLiteral("Color sampler"));
    setCursor(Qt::CrossCursor);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
}

ColorSamplerOverlay::~ColorSamplerOverlay()
{
    // Going away without a pick is a cancel.
    finish(std::nullopt, false);
}

std::function<void(UtilityKit::ColorHandler)> ColorSamplerOverlay::sampler(std::shared_ptr<ScreenCapture> screen)
{
    // The returned function shares ownership of the screen grabber, which therefore lives at least
    // as long as the function does.
    return [screen](UtilityKit::ColorHandler handler) {
        QImage still = screen ? screen->grabScreen() : QImage();
        if (still.isNull()) {
            if (handler)
                handler(std::nullopt);
            return;
        }
        auto* overlay = new ColorSamplerOverlay(std::move(still), std::move(handler));
        // Nobody keeps a pointer to this window, so closing it has to delete it.
        overlay->setAttribute(Qt::WA_DeleteOnClose);
        overlay->open();
    };
}

void ColorSamplerOverlay::open()
{
    if (QScreen* screen = QGuiApplication::primaryScreen())
        setGeometry(screen->virtualGeometry());
    show();
    raise();
    activateWindow();
    setFocus();
    // A window that bypasses the window manager may not be given the focus; with the grab Escape
    // still arrives. finish() releases it.
    grabKeyboard();
}

std::optional<QColor> ColorSamplerOverlay::colorAt(const QPointF& position) const
{
    if (m_still.isNull() || width() <= 0 || height() <= 0 || position.x() < 0 || position.y() < 0
        || position.x() >= width() || position.y() >= height())
        return std::nullopt;
    // Scales from window to image pixels: in a window 1000 wide over a still 2000 wide, x = 10.6
    // becomes 21.2 and reads column 21. The clamp keeps a rounding error at the far edge from
    // reading one past the last pixel.
    const int x = std::clamp(int(std::floor(position.x() * m_still.width() / width())), 0, m_still.width() - 1);
    const int y = std::clamp(int(std::floor(position.y() * m_still.height() / height())), 0, m_still.height() - 1);
    QColor color = m_still.pixelColor(x, y);
    color.setAlpha(255);
    // A still in another colour space is brought to sRGB; one that cannot be
    // converted keeps its values.
    const QColorSpace space = m_still.colorSpace();
    if (space.isValid() && space != QColorSpace(QColorSpace::SRgb)) {
        const QColorTransform transform = space.transformationToColorSpace(QColorSpace(QColorSpace::SRgb));
        if (!transform.isIdentity()) {
            const QColor mapped = transform.map(color);
            if (mapped.isValid())
                color = mapped.toRgb();
        }
    }
    return color;
}

void ColorSamplerOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(QRectF(rect()), m_still);
    // A swatch of the colour under the pointer beside it.
    if (const std::optional<QColor> color = colorAt(m_pointer)) {
        const QRectF loupe(m_pointer + QPointF(samplerLoupeOffset, samplerLoupeOffset),
                           QSizeF(samplerLoupeSize, samplerLoupeSize));
        painter.setPen(QPen(Qt::white, 2));
        painter.setBrush(*color);
        painter.drawRect(loupe);
    }
}

void ColorSamplerOverlay::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const std::optional<QColor> color = colorAt(event->position());
    // A click outside the still picks nothing and keeps the sampler open.
    if (color)
        finish(color, true);
}

void ColorSamplerOverlay::mouseMoveEvent(QMouseEvent* event)
{
    // Until the first move the pointer is (-1, -1), which colorAt() rejects, so no swatch is
    // painted.
    m_pointer = event->position();
    update();
}

void ColorSamplerOverlay::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        finish(std::nullopt, true);
        return;
    }
    QWidget::keyPressEvent(event);
}

void ColorSamplerOverlay::closeEvent(QCloseEvent* event)
{
    // After a pick or Escape this does nothing, as finish() itself caused the close; a window
    // closed in another way reports its cancel here.
    finish(std::nullopt, false);
    QWidget::closeEvent(event);
}

void ColorSamplerOverlay::finish(std::optional<QColor> color, bool closeWindow)
{
    if (m_finished)
        return;
    // Set before the handler runs and before close(), since both can lead back here through
    // closeEvent().
    m_finished = true;
    if (QWidget::keyboardGrabber() == this)
        releaseKeyboard();
    // Moved into a local so that whatever the handler captured is let go when this function
    // returns.
    UtilityKit::ColorHandler handler = std::move(m_handler);
    m_handler = nullptr;
    if (handler)
        handler(color);
    if (closeWindow)
        close();
}

} // namespace pierlane
