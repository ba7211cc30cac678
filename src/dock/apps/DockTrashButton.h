#pragma once

// The trash slot at the end of the dock strip: the desktop's own trash icon,
// empty or full as the utility kit last counted, a question-mark badge when
// the count is not the whole truth, a click that shows the Trash and a menu
// that also empties it. While it is on screen on a live, enabled dock it
// registers itself with the kit as a visible trash surface, so the kit reads
// the Trash only while someone can see the answer.

#include "widgets/kit/DockTrashIcon.h"
#include "widgets/kit/WidgetFaceCache.h"

#include <QAbstractButton>
#include <QIcon>
#include <QPointer>
#include <QSizeF>
#include <QUuid>

#include <memory>

class QMenu;

class QPainter;

namespace pierlane {

class Animator;
class SystemAppearance;
class UtilityKit;

class DockTrashButton : public QAbstractButton {
    Q_OBJECT
public:
    // Hovering follows the Reduce Motion setting of `appearance`.
    DockTrashButton(SystemAppearance& appearance, UtilityKit* utilities, double iconSize, QWidget* parent = nullptr);
    ~DockTrashButton() override;

    // The button's frame for an icon side: width max(side + 10, 34), height side + 6.
    static QSizeF frameSize(double iconSize);
    // The side of the status badge: max(side x 0.32, 11).
    static double badgeSize(double iconSize);
    static constexpr double hoverScale = 1.08;

    UtilityKit* utilities() const;
    double iconSize() const { return m_iconSize; }
    QSize sizeHint() const override;

    // Whether the slot belongs to a live dock that is shown (false in
    // previews and pictures). Hosts set it; true until they do.
    bool live() const { return m_live; }
    void setLive(bool live);
    bool reduceMotion() const { return m_reduceMotion; }

    // The identity under which the button registers as a trash surface.
    QUuid surfaceID() const { return m_surfaceID; }
    bool hovering() const { return m_hovering; }
    // The scale of the icon and badge now (1, or moving to 1.08 while hovered).
    double currentScale() const;

    // What is drawn and said now, from the kit's last reading.
    bool showsFullIcon() const;
    // The question mark: an unavailable or incomplete reading, or an emptying
    // that left something behind.
    bool showsBadge() const;
    // The tooltip and accessibility value: the reading's help text, followed
    // on further lines by the outcome of a failed emptying and by why the
    // Trash could not be shown.
    QString statusText() const;

    // The context menu: "Open Trash", "Empty Trash".
    std::unique_ptr<QMenu> makeContextMenu();

    // Everything a paint reads: the picture of the last paint is drawn again
    // while it is unchanged.
    struct Look {
        QSize size;
        double scale = 1;
        double iconSize = 0;
        qreal pixelRatio = 1; // the pixels the icon's image is asked for at
        bool full = false;    // the icon (loaded anew for each look) of a full Trash
        bool badge = false;
        bool rightToLeft = false;
        QColor badgeFill;
        QColor badgeInk;
        friend bool operator==(const Look&, const Look&) = default;
    };
    // How often the button was drawn afresh.
    int faceRenders() const { return m_faceCache.renders(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    static void paintPicture(QPainter& painter, const Look& look);
    void setHovering(bool hovering);
    void applyScale();
    void reportSurface();
    void refreshStatus();

    QPointer<UtilityKit> m_utilities;
    double m_iconSize;
    bool m_reduceMotion = false;
    bool m_live = true;
    bool m_hovering = false;
    const QUuid m_surfaceID = QUuid::createUuid();
    // Between a show event and the next hide event.
    bool m_onScreen = false;
    Animator* m_scale = nullptr;
    KeyedFaceCache<Look> m_faceCache{this};
};

} // namespace pierlane
