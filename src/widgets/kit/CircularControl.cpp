/*
 * Draws a round button whose hover and press feedback are two animated values between 0 and 1.
 * Pointer events, button signals, enabling and a new environment set their targets through
 * followHover() and followPress(), and each change of value asks for a repaint. A paint gathers
 * what can change into a Picture, the key of the face cache, and paintPicture() blends the resting
 * and the hovered look by it. Symbol, colours and size are fixed at construction, which is why the
 * key leaves them out; a setter for one of them would have to add it.
 */
#include "widgets/kit/CircularControl.h"

#include "foundation/Animation.h"
#include "widgets/kit/PainterPixelRatio.h"
#include "widgets/kit/SymbolCatalog.h"
#include "widgets/kit/WidgetStyle.h"

#include <QEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace pierlane {

namespace {

constexpr double glyphSizeRegular = 13;
constexpr double glyphSizeCompact = 11;
constexpr double pressedScale = 0.985;
constexpr double pressedOpacity = 0.88;
constexpr double disabledOpacity = 0.5;
constexpr double disabledOpacityContrast = 0.65;
constexpr double hoverBrightness = 0.035;

QColor withOpacity(QColor colour, double opacity)
{
    // Scales the alpha the colour already has: 0.5 on a half transparent colour gives a quarter.
    colour.setAlphaF(float(colour.alphaF() * opacity));
    return colour;
}

QColor controlWhite(double opacity)
{
    return QColor::fromRgbF(1, 1, 1, float(opacity));
}

// The named image among the application's resources, if there is one, or
// the system's named template image of that name (the symbol catalog draws
// those from the desktop's icon theme).
QImage resourceImage(const QString& name)
{
    if (name.isEmpty())
        return {};
    // The name is tried as written before the endings are added, and the first path that loads
    // wins.
    for (const QString& path : {QStringLiteral(":/%1").arg(name), QStringLiteral(":/%1.png").arg(name),
                                QStringLiteral(":/%1.svg").arg(name)}) {
        QImage image(path);
        if (!image.isNull())
            return image;
    }
    // Drawn large: the control scales the template down to its glyph frame.
    constexpr int side = 64;
    // The colour is of no account, as paintTemplate() uses only the alpha.
    const QPixmap system = SymbolCatalog::pixmap(name, side, Qt::black);
    return system.isNull() ? QImage() : system.toImage();
}

// The image's shape filled with `ink`, fitted (aspect kept) into `frame`.
void paintTemplate(QPainter& painter, const QImage& image, const QRectF& frame, const QColor& ink)
{
    // A square image in a 13 x 16 frame becomes 13 x 13, centred with 1.5 free above and below; at
    // a ratio of 2 it is tinted at 26 x 26 pixels.
    QSizeF fitted = QSizeF(image.size()).scaled(frame.size(), Qt::KeepAspectRatio);
    const QRectF target(frame.center().x() - fitted.width() / 2, frame.center().y() - fitted.height() / 2,
                        fitted.width(), fitted.height());
    // Tinted at the pixels it lands on, also when drawn into a picture of
    // another ratio.
    const qreal ratio = painterPixelRatio(painter);
    // Never below one pixel, since an image without pixels is null and cannot be painted on.
    const QSize pixels(std::max(1, int(std::ceil(target.width() * ratio))),
                       std::max(1, int(std::ceil(target.height() * ratio))));
    QImage tinted(pixels, QImage::Format_ARGB32_Premultiplied);
    tinted.fill(ink);
    {
        QPainter mask(&tinted);
        // Keeps the ink only where the image is opaque, in proportion to its alpha; the image's
        // own colours drop out.
        mask.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        mask.drawImage(QRect(QPoint(0, 0), pixels), image);
    }
    painter.drawImage(target, tinted);
}

} // namespace

CircularControl::CircularControl(const QString& symbol, const QString& label, const QColor& accent, bool selected,
                                 double size, bool filled, bool blendsWithArtwork,
                                 const std::optional<QString>& templateImage, std::function<void()> action,
                                 QWidget* parent)
    : QAbstractButton(parent)
    , m_symbol(symbol)
    , m_label(label)
    , m_accent(accent)
    , m_selected(selected)
    , m_size(size)
    , m_filled(filled)
    , m_blendsWithArtwork(blendsWithArtwork)
    , m_templateImage(templateImage)
    , m_templateGlyph(templateImage ? resourceImage(*templateImage) : QImage())
    , m_action(std::move(action))
    , m_hover(new Animator(0, this))
    , m_press(new Animator(0, this))
{
    setAttribute(Qt::WA_Hover);
    // A fractional size is rounded up to whole pixels, so 28.5 gives a widget of 29 in which
    // paintPicture() centres the disc.
    const int side = std::max(0, int(std::ceil(size)));
    setFixedSize(side, side);
    setAccessibleName(label);
    setToolTip(label);
    if (selected) {
        // Must come before setChecked(), which does nothing on a button that is not checkable.
        setCheckable(true);
        setChecked(true);
    }
    connect(this, &QAbstractButton::clicked, this, [this] {
        // Calling an empty std::function throws, so a control without an action just ignores the
        // click.
        if (m_action)
            m_action();
    });
    connect(this, &QAbstractButton::pressed, this, &CircularControl::followPress);
    connect(this, &QAbstractButton::released, this, &CircularControl::followPress);
    connect(m_hover, &Animator::valueChanged, this, qOverload<>(&QWidget::update));
    connect(m_press, &Animator::valueChanged, this, qOverload<>(&QWidget::update));
    syncMotion();
}

CircularControl::~CircularControl() = default;

void CircularControl::setEnvironment(const WidgetEnvironment& environment)
{
    if (m_environment == environment)
        return;
    // Stored before syncMotion(), which reads the new reduce motion setting from it.
    m_environment = environment;
    syncMotion();
    update();
}

double CircularControl::hoverProgress() const
{
    return m_hover->value();
}

double CircularControl::glyphSize() const
{
    // The limit itself counts as regular: a size of 30 gets 13, one of 29.9 gets 11.
    return m_size < compactSize ? glyphSizeCompact : glyphSizeRegular;
}

QSizeF CircularControl::templateFrame() const
{
    return m_size < compactSize ? QSizeF(11, 14) : QSizeF(13, 16);
}

double CircularControl::glyphOffset() const
{
    // The shift belongs to the symbol, so a template image drawn in its place stays centred.
    return m_templateGlyph.isNull() && m_symbol == QLatin1String("play.fill") ? 0.5 : 0;
}

CircularControl::Look CircularControl::look(bool hovered) const
{
    const WidgetEnvironment& env = m_environment;
    Look result;
    // A filled disc already has the accent colour, and a glyph in the accent would vanish on it.
    result.glyph = m_filled ? WidgetStyle::surface() : m_accent;

    // The first match wins. Reduce transparency rules out both faint fills, so a control on
    // artwork then falls through to the plain hover and control colours, as does one on the dark
    // dock surface without artwork.
    if (m_filled)
        result.fill = m_accent;
    else if (m_blendsWithArtwork && !env.reduceTransparency)
        result.fill = controlWhite(hovered ? 0.13 : 0.07);
    else if (!env.darkDockSurface && !env.reduceTransparency)
        result.fill = withOpacity(WidgetStyle::glassSilver(), hovered ? 0.12 : 0.06);
    else
        result.fill = hovered ? WidgetStyle::hover() : WidgetStyle::control();

    // Selection outranks hover here: a selected control has the same edge in both hover states.
    if (m_selected)
        result.edge = withOpacity(m_accent, env.increaseContrast ? 1.0 : 0.7);
    else if (env.increaseContrast)
        result.edge = withOpacity(m_accent, hovered ? 0.85 : 0.5);
    else
        result.edge = controlWhite(m_filled ? 0.02 : hovered ? 0.06 : 0.025);

    // The width does not depend on hover, so paintPicture() can take it from the resting look
    // without blending.
    if (env.increaseContrast)
        result.edgeWidth = m_selected ? 1.5 : 1.0;
    else
        result.edgeWidth = m_selected ? 1.0 : 0.5;
    return result;
}

CircularControl::Feedback CircularControl::feedback(bool pressed, bool hovered, bool enabled,
                                                    const WidgetEnvironment& environment)
{
    Feedback result;
    if (pressed && enabled && !environment.reduceMotion)
        result.scale = pressedScale;
    // Disabled is tested before pressed, so the two dimmings never add up. Under increased
    // contrast a press leaves the opacity at 1.
    if (!enabled)
        result.opacity = environment.increaseContrast ? disabledOpacityContrast : disabledOpacity;
    else if (pressed && !environment.increaseContrast)
        result.opacity = pressedOpacity;
    if (hovered && enabled && !environment.increaseContrast)
        result.brightness = hoverBrightness;
    return result;
}

QSize CircularControl::sizeHint() const
{
    const int side = std::max(0, int(std::ceil(m_size)));
    return QSize(side, side);
}

void CircularControl::setHovering(bool on)
{
    if (m_hovering == on)
        return;
    m_hovering = on;
    followHover();
}

// Under reduce motion, and while the control is disabled, every change is
// applied at once (a motion under way jumps to its end).
void CircularControl::syncMotion()
{
    const bool still = m_environment.reduceMotion || !isEnabled();
    // The animators learn the rule before they get their targets, so the changes below already
    // follow it.
    m_hover->setReduceMotion(still);
    m_press->setReduceMotion(still);
    followHover();
    followPress();
}

void CircularControl::followHover()
{
    // hovered() is false while the control is disabled, but m_hovering goes on tracking the
    // pointer. Enabling a control under a resting pointer therefore lights it up without a new
    // enter event.
    m_hover->animateTo(hovered() ? 1 : 0, EaseOut{hoverDuration});
    update();
}

void CircularControl::followPress()
{
    // The target is read from the button's state, not from the signal, so this can be called at
    // any time; a control disabled while held counts as released.
    m_press->animateTo(isDown() && isEnabled() ? 1 : 0, EaseOut{pressDuration});
    update();
}

void CircularControl::enterEvent(QEnterEvent* event)
{
    setHovering(true);
    QAbstractButton::enterEvent(event);
}

void CircularControl::leaveEvent(QEvent* event)
{
    setHovering(false);
    QAbstractButton::leaveEvent(event);
}

void CircularControl::hideEvent(QHideEvent* event)
{
    // Ends the hover without waiting for a leave event, so the control does not come back looking
    // hovered.
    setHovering(false);
    QAbstractButton::hideEvent(event);
}

void CircularControl::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange)
        syncMotion();
    QAbstractButton::changeEvent(event);
}

void CircularControl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The disc, edge and glyph are drawn once per state; later frames (and a
    // face that repaints around a resting control) copy the picture.
    m_faceCache.paint(painter, QRectF(rect()), Picture{size(), m_hover->value(), m_press->value(), isEnabled(), m_environment},
                      [this](QPainter& face, const QRectF& area) {
                          // paintPicture() lays everything out from the origin, so the painter is
                          // moved to the area's corner first.
                          face.translate(area.topLeft());
                          paintPicture(face, *m_faceCache.key());
                      });
}

void CircularControl::paintPicture(QPainter& p, const Picture& picture) const
{
    const double hover = picture.hover;
    const double press = picture.press;
    const Look rest = look(false);
    const Look hovered = look(true);
    // Both states are asked for as hovered, because the brightness is scaled by the hover progress
    // afterwards. With hover and press both at 0.5 an enabled control in the default style gets
    // brightness 0.0175, scale 0.9925 and opacity 0.94.
    const Feedback released = feedback(false, true, picture.enabled, picture.environment);
    const Feedback pressed = feedback(true, true, picture.enabled, picture.environment);
    const double brightness = released.brightness * hover;
    const double scale = released.scale + (pressed.scale - released.scale) * press;
    const double opacity = released.opacity + (pressed.opacity - released.opacity) * press;

    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setOpacity(opacity);
    const QSize side = picture.size;
    const QRectF frame(QPointF(side.width() / 2.0 - m_size / 2, side.height() / 2.0 - m_size / 2), QSizeF(m_size, m_size));
    // Moving the centre to the origin and back makes the disc shrink about its middle instead of
    // towards the top left corner.
    p.translate(frame.center());
    p.scale(scale, scale);
    p.translate(-frame.center());

    p.setPen(Qt::NoPen);
    p.setBrush(WidgetStyle::brightened(WidgetStyle::mix(rest.fill, hovered.fill, hover), brightness));
    p.drawEllipse(frame);

    const double edgeWidth = rest.edgeWidth;
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(WidgetStyle::brightened(WidgetStyle::mix(rest.edge, hovered.edge, hover), brightness), edgeWidth));
    // A pen straddles its path, so the ellipse is drawn half the width further in and the edge
    // ends flush with the disc.
    p.drawEllipse(frame.adjusted(edgeWidth / 2, edgeWidth / 2, -edgeWidth / 2, -edgeWidth / 2));

    // look() gives the same glyph colour for both hover states, so only the brightness has to be
    // applied.
    const QColor ink = WidgetStyle::brightened(rest.glyph, brightness);
    if (!m_templateGlyph.isNull()) {
        const QSizeF box = templateFrame();
        const QRectF glyphFrame(frame.center().x() - box.width() / 2, frame.center().y() - box.height() / 2,
                                box.width(), box.height());
        paintTemplate(p, m_templateGlyph, glyphFrame, ink);
    } else {
        SymbolCatalog::paint(p, frame.translated(glyphOffset(), 0), m_symbol, glyphSize(), ink);
    }
}

} // namespace pierlane
