#pragma once

// One rail of application icons in the dock strip: the pinned rail (the app
// shortcuts of the configuration) or the running rail (the running and recent
// applications right of them). It shows as many icons as the resolved strip
// grants it and folds the rest into an overflow menu; every icon has hover and
// press feedback, a dot for a running or active application, the launch
// bounce, the application menu and the window list.

#include "dock/model/RunningDockApp.h"
#include "dock/model/DockComposition.h"
#include "dock/model/DockConfiguration.h"
#include "dock/apps/DockIconMorph.h"
#include "widgets/kit/WidgetFaceCache.h"

#include <QHash>
#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <memory>
#include <optional>

class QGraphicsOpacityEffect;
class QMenu;
class QToolButton;

namespace pierlane {

class AppRailSlot;
class DockMotionTrace;
class DockStore;
class RunningAppsService;

class AppRailView : public QWidget {
    Q_OBJECT
public:
    // One icon slot: the application's path as the rail knows it, its title
    // and its state.
    struct Slot {
        QString path;
        QString title;
        bool active = false;
        bool running = false;
        // How the slot is identified across updates: the shortcut's path on the
        // pinned rail, the application's stable id on the running rail.
        QString key;
        friend bool operator==(const Slot&, const Slot&) = default;
    };
    // An entry of the overflow menu.
    struct OverflowEntry {
        QString title;
        QString path;
        std::optional<AppShortcut> shortcut; // pinned rail: opened through the store
        friend bool operator==(const OverflowEntry&, const OverflowEntry&) = default;
    };
    // What a rail shows for a configuration, a composition and the running
    // applications.
    struct Content {
        QList<Slot> icons;
        int overflowCount = 0;
        QList<OverflowEntry> overflow;
        QString overflowToolTip;
        friend bool operator==(const Content&, const Content&) = default;
    };

    // `configuration` absent: the store's displayed configuration.
    // `motionTrace`: where the icons trace their presses (none: not traced).
    AppRailView(DockStore& store, RunningAppsService& running, const DockComposition& composition, bool pinned,
                std::optional<DockConfiguration> configuration = {}, QWidget* parent = nullptr,
                const DockMotionTrace* motionTrace = nullptr);
    ~AppRailView() override;

    // The pure rules of the rail.
    static Content content(const DockConfiguration& configuration, const DockComposition& composition, bool pinned,
                           const RunningAppsSnapshot& snapshot, const QList<RunningDockApp>& rightApps);
    // The title of a shortcut: its desktop entry's localized Name, else its
    // file name without the extension (ApplicationName::of).
    static QString shortcutTitle(const QString& path);
    // The overflow button's label: "+" and the count.
    static QString moreText(int count);
    // Scale and upward lift (points) of an icon image.
    struct Feedback {
        double scale = 1;
        double lift = 0;
        friend bool operator==(const Feedback&, const Feedback&) = default;
    };
    static Feedback feedback(bool hovered, bool pressed, bool reduceMotion);
    // Whether the running rail draws the separator before it.
    static bool showsSeparator(bool pinned, const DockComposition& composition);

    DockConfiguration effectiveConfiguration() const;
    const DockComposition& composition() const { return m_composition; }
    void setComposition(const DockComposition& composition);
    void setConfiguration(const std::optional<DockConfiguration>& configuration);
    bool pinned() const { return m_pinned; }

    bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool on);
    void setIconMorph(const std::optional<DockIconMorphContext>& morph);
    const std::optional<DockIconMorphContext>& iconMorph() const { return m_morph; }
    void setPreviewLayer(bool on);

    // The separator stands in the gap before the running rail, outside the
    // rail's own icons: the widget reaches this many points further left than
    // the rail's place, and the dock view places it so.
    double leadingOverhang() const;

    const Content& currentContent() const { return m_content; }
    const std::optional<RunningDockApp>& selectedApp() const { return m_selectedApp; }
    // Shows the window list of `app` (absent closes it).
    void setSelectedApp(const std::optional<RunningDockApp>& app);
    QString hoveredPath() const { return m_hoveredPath; }
    QString pressedPath() const { return m_pressedPath; }
    QUuid windowHold() const { return m_windowHold; }
    QUuid menuHold() const { return m_menuHold; }
    // The slot widgets, in order; the overflow button when there is one.
    QList<AppRailSlot*> slotWidgets() const;
    QToolButton* overflowButton() const { return m_overflow; }
    QWidget* windowsPopover() const { return m_popover; }
    // The overflow menu as it would be shown now.
    std::unique_ptr<QMenu> makeOverflowMenu();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    friend class AppRailSlot;
    void rebuild();
    void layoutSlots(bool animate);
    void slotEntered(const QString& path);
    void slotLeft(const QString& path);
    void setPressedPath(const QString& path);
    void openSlot(const Slot& slot);
    bool darkSurface() const;
    void releaseHolds();
    // Where the overflow menu of `size` opens: above the dock beside its
    // button, on the screen.
    QPoint overflowMenuPosition(const QSize& size) const;

    DockStore& m_store;
    RunningAppsService& m_running;
    const DockMotionTrace* m_motionTrace;
    DockComposition m_composition;
    bool m_pinned;
    std::optional<DockConfiguration> m_configuration;
    bool m_reduceMotion = false;
    std::optional<DockIconMorphContext> m_morph;
    bool m_previewLayer = false;

    Content m_content;
    QList<AppRailSlot*> m_slots;
    QToolButton* m_overflow = nullptr;
    std::optional<RunningDockApp> m_selectedApp;
    QPointer<QWidget> m_popover;
    QString m_hoveredPath;
    QString m_pressedPath;
    const QUuid m_windowHold = QUuid::createUuid();
    const QUuid m_menuHold = QUuid::createUuid();
    bool m_menuHeld = false;
};

// One icon slot of a rail: the icon image with its feedback, the dot and the
// button over the whole slot.
class AppRailSlot : public QWidget {
    Q_OBJECT
public:
    AppRailSlot(AppRailView& rail, const AppRailView::Slot& slot);
    ~AppRailSlot() override;

    const AppRailView::Slot& slot() const { return m_slot; }
    void setSlot(const AppRailView::Slot& slot);
    // The icon image's current scale, lift and bounce (points, up positive).
    double iconScale() const;
    double iconLift() const;
    double bounceOffset() const;
    class AppIconButton* button() const { return m_button; }
    class NativeAppIcon* icon() const { return m_icon; }
    class AppLaunchBounce* bounce() const { return m_bounce; }
    // Moves the slot to `x` (animated unless `animate` is false) and fades it in
    // when it is new.
    void place(double x, bool animate, bool entering);
    // Fades the slot out of a running rail, then deletes it.
    void leave();
    void refreshFeedback();
    void refreshBounce();
    void refreshIcon();

    // What a paint of the slot's dot reads: its picture is drawn again while
    // it is unchanged.
    struct DotLook {
        QRectF dot;
        QColor color;
        friend bool operator==(const DotLook&, const DotLook&) = default;
    };
    // How often the dot was drawn afresh.
    int dotRenders() const { return m_dotCache.renders(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void placeIcon();

    AppRailView& m_rail;
    AppRailView::Slot m_slot;
    class NativeAppIcon* m_icon = nullptr;
    class AppIconButton* m_button = nullptr;
    class AppLaunchBounce* m_bounce = nullptr;
    class Animator* m_hover = nullptr;
    class Animator* m_press = nullptr;
    class Animator* m_x = nullptr;
    class Animator* m_fade = nullptr;
    QGraphicsOpacityEffect* m_opacity = nullptr;
    bool m_placed = false;
    KeyedFaceCache<DotLook> m_dotCache{this};
};

} // namespace pierlane
