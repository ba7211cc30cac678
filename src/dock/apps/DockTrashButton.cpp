/*
 * Draws the trash slot from the utility kit's last reading and keeps the kit told whether the slot
 * can be seen. The kit's textsChanged signal leads to refreshStatus(), which renews the texts and
 * asks for a repaint; paintEvent() then gathers all it needs into a Look, and the face cache
 * redraws only when that differs. Hovering and the Reduce Motion setting meet in applyScale(),
 * which drives the animator whose value goes into the Look. The kit is held weakly, so each use
 * tests it first.
 */
#include "dock/apps/DockTrashButton.h"

#include "foundation/Animation.h"
#include "platform/SystemAppearance.h"
#include "widgets/kit/SymbolCatalog.h"
#include "widgets/utility/UtilityKit.h"

#include <QContextMenuEvent>
#include <QEnterEvent>
#include <QMenu>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace pierlane {

namespace {

const Spring trashHoverSpring {0.28, 0.7};
constexpr double kMinimumWidth = 34;
constexpr double kMinimumBadge = 11;

} // namespace

DockTrashButton::DockTrashButton(SystemAppearance& appearance, UtilityKit* utilities, double iconSize,
                                 QWidget* parent)
    : QAbstractButton(parent)
    , m_utilities(utilities)
    , m_iconSize(iconSize)
{
    setObjectName(QStringLiteral("dock-trash"));
    setAccessibleName(QStringLiteral("Trash"));
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::NoFocus);

    m_scale = new Animator(1, this);
    connect(m_scale, &Animator::valueChanged, this, [this] { update(); });

    // Read once here because the signal below reports only later changes.
    m_reduceMotion = appearance.reduceMotion();
    connect(&appearance, &SystemAppearance::settingsChanged, this, [this](const AppearanceSettings& settings) {
        m_reduceMotion = settings.reduceMotion;
        // Applied at once, so turning Reduce Motion on in the middle of a hover animation jumps to
        // its end.
        applyScale();
    });

    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_utilities)
            m_utilities->openTrash();
    });
    if (m_utilities)
        connect(m_utilities, &UtilityKit::textsChanged, this, &DockTrashButton::refreshStatus);
    // Fills in the texts without waiting for a signal; with no kit they say that the Trash is
    // unavailable.
    refreshStatus();
}

DockTrashButton::~DockTrashButton()
{
    // Leaving the strip unregisters the surface even when it was never hidden.
    if (m_utilities)
        m_utilities->setTrashSurfaceVisible(false, m_surfaceID);
}

UtilityKit* DockTrashButton::utilities() const
{
    return m_utilities;
}

QSizeF DockTrashButton::frameSize(double iconSize)
{
    // The minimum width matters for icons under 24 points: a side of 20 gives 34 by 26, a side of
    // 48 gives 58 by 54.
    return QSizeF(std::max(iconSize + 10, kMinimumWidth), iconSize + 6);
}

double DockTrashButton::badgeSize(double iconSize)
{
    // The minimum holds up to a side of about 34: 20 gives 11, while 50 gives 16.
    return std::max(iconSize * 0.32, kMinimumBadge);
}

QSize DockTrashButton::sizeHint() const
{
    const QSizeF frame = frameSize(m_iconSize);
    // Rounded up so that a fractional frame still fits: 50.5 by 46.5 becomes 51 by 47.
    return QSize(int(std::ceil(frame.width())), int(std::ceil(frame.height())));
}

void DockTrashButton::setLive(bool live)
{
    if (live == m_live)
        return;
    m_live = live;
    reportSurface();
}

double DockTrashButton::currentScale() const
{
    return m_scale->value();
}

bool DockTrashButton::showsFullIcon() const
{
    return m_utilities && m_utilities->trashCount() > 0;
}

bool DockTrashButton::showsBadge() const
{
    // Without a kit there is no badge, although the tooltip still reports the Trash as
    // unavailable.
    if (!m_utilities)
        return false;
    const UtilityTrashSnapshot snapshot = m_utilities->trashSnapshot();
    // `complete` is looked at only for a full reading; an incomplete reading of another kind does
    // not by itself bring up the badge.
    const bool partial = snapshot.kind == UtilityTrashSnapshot::Kind::unavailable
        || (snapshot.kind == UtilityTrashSnapshot::Kind::full && !snapshot.complete);
    return partial || m_utilities->trashEmptyFailed();
}

QString DockTrashButton::statusText() const
{
    if (!m_utilities)
        return UtilityTrashSnapshot::unavailable().help();
    QString text = m_utilities->trashSnapshot().help();
    if (m_utilities->trashEmptyFailed())
        text += QLatin1Char('\n') + m_utilities->trashStatus();
    if (const QString failure = m_utilities->actionStatus(UtilityKit::Action::openTrash); !failure.isEmpty())
        text += QLatin1Char('\n') + failure;
    return text;
}

std::unique_ptr<QMenu> DockTrashButton::makeContextMenu()
{
    auto menu = std::make_unique<QMenu>();
    // The actions hold the kit weakly and do not refer to the button, so a menu that outlives
    // either one can still be used.
    QPointer<UtilityKit> kit = m_utilities;
    menu->addAction(QStringLiteral("Open Trash"), [kit] {
        if (kit)
            kit->openTrash();
    });
    // Emptied on the kit's worker, links never followed; the kit reads the
    // Trash again afterwards and a failure shows in the badge and tooltip.
    menu->addAction(QStringLiteral("Empty Trash"), [kit] {
        if (kit)
            kit->emptyTrash();
    });
    return menu;
}

void DockTrashButton::paintEvent(QPaintEvent*)
{
    // Whatever paintPicture() depends on has to be a field of the Look; otherwise a change to it
    // would go on showing the old picture.
    Look look;
    look.size = size();
    look.scale = currentScale();
    look.iconSize = m_iconSize;
    look.pixelRatio = devicePixelRatioF();
    look.full = showsFullIcon();
    look.badge = showsBadge();
    look.rightToLeft = layoutDirection() == Qt::RightToLeft;
    // The colours are filled in only for a badge, so a palette change does not force a redraw of a
    // slot without one.
    if (look.badge) {
        look.badgeFill = palette().color(QPalette::Window);
        look.badgeInk = palette().color(QPalette::WindowText);
    }
    QPainter painter(this);
    // The scaled icon (and badge) are drawn once per look; later frames copy
    // the picture.
    m_faceCache.paint(painter, QRectF(rect()), std::move(look), [this](QPainter& face, const QRectF& area) {
        face.translate(area.topLeft());
        // The look is read back from the cache's key because the local one has been moved from.
        paintPicture(face, *m_faceCache.key());
    });
}

void DockTrashButton::paintPicture(QPainter& painter, const Look& look)
{
    const QIcon icon = DockTrashIcon::image(look.full);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const QPointF centre = QRectF(QPointF(0, 0), QSizeF(look.size)).center();
    const double scale = look.scale;
    // Moving the centre to the origin, scaling and moving back makes the icon grow evenly about
    // the middle of the button.
    painter.translate(centre);
    painter.scale(scale, scale);
    painter.translate(-centre);

    const double side = look.iconSize;
    const QRectF iconRect(centre.x() - side / 2, centre.y() - side / 2, side, side);
    if (!icon.isNull()) {
        // Asked for in device pixels, before the hover scale: a 48-point icon at ratio 2 requests
        // 96 by 96.
        const QSize pixels = (iconRect.size() * look.pixelRatio).toSize();
        QPixmap picture = icon.pixmap(pixels);
        if (!picture.isNull()) {
            // Fit the picture into the square, keeping its proportions.
            const QSizeF drawn = QSizeF(picture.size()).scaled(iconRect.size(), Qt::KeepAspectRatio);
            // A 96 by 48 picture in a 48-point square is drawn 48 by 24, centred.
            QRectF target(QPointF(), drawn);
            target.moveCenter(iconRect.center());
            painter.drawPixmap(target, picture, QRectF(picture.rect()));
        }
    }

    if (!look.badge)
        return;
    const double badge = badgeSize(look.iconSize);
    // The badge sits in the bottom trailing corner, inside the icon's square. For a side of 50 it
    // is 16 wide and starts 34 from the left, or at the left edge in a right-to-left layout. It is
    // drawn under the same transform, so it grows with the icon.
    const QRectF badgeRect(look.rightToLeft ? iconRect.left() : iconRect.right() - badge, iconRect.bottom() - badge,
                           badge, badge);
    painter.setPen(Qt::NoPen);
    painter.setBrush(look.badgeFill);
    painter.drawEllipse(badgeRect);
    SymbolCatalog::paint(painter, badgeRect, QStringLiteral("questionmark.circle.fill"), badge, look.badgeInk);
}

void DockTrashButton::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    setHovering(true);
}

void DockTrashButton::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    setHovering(false);
}

void DockTrashButton::setHovering(bool hovering)
{
    if (hovering == m_hovering)
        return;
    m_hovering = hovering;
    applyScale();
}

void DockTrashButton::applyScale()
{
    // Called for a hover change and for a settings change alike; the test of the current target
    // below keeps a settings change from restarting an animation already on its way there.
    const double target = m_hovering ? hoverScale : 1.0;
    m_scale->setReduceMotion(m_reduceMotion);
    if (m_reduceMotion)
        m_scale->jumpTo(target);
    else if (m_scale->target() != target)
        m_scale->animateTo(target, trashHoverSpring);
}

void DockTrashButton::showEvent(QShowEvent* event)
{
    QAbstractButton::showEvent(event);
    m_onScreen = true;
    reportSurface();
}

void DockTrashButton::hideEvent(QHideEvent* event)
{
    QAbstractButton::hideEvent(event);
    m_onScreen = false;
    // Ends the hover here, so that a button hidden under the pointer does not come back enlarged.
    setHovering(false);
    reportSurface();
}

void DockTrashButton::changeEvent(QEvent* event)
{
    QAbstractButton::changeEvent(event);
    // Qt also sends this event when an ancestor is enabled or disabled, so disabling the whole
    // dock withdraws the surface too.
    if (event->type() == QEvent::EnabledChange)
        reportSurface();
}

void DockTrashButton::contextMenuEvent(QContextMenuEvent* event)
{
    // exec() blocks until the menu closes, so the menu lives exactly as long as this call.
    const std::unique_ptr<QMenu> menu = makeContextMenu();
    menu->exec(event->globalPos());
}

void DockTrashButton::reportSurface()
{
    // Whatever changes one of these three conditions must call this method again, since the kit is
    // told and does not ask. The same ID is used each time, so a later report replaces the earlier
    // one.
    if (m_utilities)
        m_utilities->setTrashSurfaceVisible(m_onScreen && m_live && isEnabled(), m_surfaceID);
}

void DockTrashButton::refreshStatus()
{
    const QString text = statusText();
    // Texts are set only when they differ, which spares needless change events.
    if (toolTip() != text)
        setToolTip(text);
    if (accessibleDescription() != text)
        setAccessibleDescription(text);
    // Repaints even when the texts are the same, because the icon or badge may have changed; with
    // an equal Look the cached picture is reused.
    update();
}

} // namespace pierlane
