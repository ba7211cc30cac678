#pragma once

// The welcome tour's window. Creating it shows nothing: it installs the
// store's actions that present and dismiss the tour and follows whether the
// welcome is shown. Presented, it opens a frameless panel above every window
// and on every desktop in the middle of the primary screen, lets the card
// grow out of the screen's top centre, plays the tour, maps the keyboard onto
// the tour's commands, holds the tour while the panel is not active, and
// tells the store when the tour has finished (after the card has gone).

#include "onboarding/OnboardingStageGeometry.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace pierlane {

class DockStore;
class FloatingPanelRole;
class OnboardingPlayer;
class OnboardingStagePresentation;
class OnboardingTourView;
class OverlayPrivacyController;
class SystemAppearance;
class WindowCompositing;

// The panel that holds the card: it takes the keyboard and hands the tour's
// keys to `handleKey`.
class OnboardingStagePanel : public QWidget {
    Q_OBJECT
public:
    explicit OnboardingStagePanel(QWidget* parent = nullptr);

    std::function<void(OnboardingStageKey)> handleKey;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    HeldKeyRepeats m_repeats;
};

class OnboardingStageWindow : public QObject {
    Q_OBJECT

public:
    // One screen as the tour sees it.
    struct Screen {
        QRectF available;
        QRectF frame;
        bool isMain = false;
    };

    struct Environment {
        // Gives the panel its role: above, on every desktop, out of the
        // taskbar. None: the panel is only kept on top.
        FloatingPanelRole* panelRole = nullptr;
        // Whether a compositor runs, and the window's shape without one.
        WindowCompositing* compositing = nullptr;
        OverlayPrivacyController* privacy = nullptr;
        // The screens in order; none: the application's.
        std::function<QVector<Screen>()> screens;
    };

    static constexpr double emergeDelay = 0.52;
    static constexpr double emergeDelayReduced = 0.25;
    static constexpr double collapseDelay = 0.56;
    static constexpr double collapseDelayReduced = 0.22;

    // The tour follows `appearance`'s reduced motion; it outlives the window.
    OnboardingStageWindow(DockStore& store, SystemAppearance& appearance, QObject* parent = nullptr);
    OnboardingStageWindow(DockStore& store, SystemAppearance& appearance, Environment environment,
                          QObject* parent = nullptr);
    ~OnboardingStageWindow() override;

    DockStore& store() const { return m_store; }
    const OnboardingStageLifecycle& lifecycle() const { return m_lifecycle; }
    OnboardingStagePanel* panel() const { return m_panel.data(); }
    OnboardingStagePresentation* presentation() const { return m_presentation.get(); }
    OnboardingPlayer* player() const { return m_player.get(); }
    OnboardingTourView* view() const { return m_view; }

    void show();
    void dismiss(OnboardingStageLifecycle::Outcome outcome);

    // The screen for the tour among `screens`, or none when there are none.
    static std::optional<int> targetScreen(const QVector<Screen>& screens);

signals:
    void lifecycleChanged();

private:
    void follow(bool visible);
    void setLifecycle(OnboardingStageLifecycle lifecycle);
    void makePanel(const QRectF& frame, bool solid);
    void observeKeyState();
    void closeWindow();
    void after(double seconds, std::function<void()> action);
    bool reduceMotion() const;
    QVector<Screen> screens() const;

    DockStore& m_store;
    SystemAppearance& m_appearance;
    Environment m_environment;
    OnboardingStageLifecycle m_lifecycle;
    std::unique_ptr<OnboardingPlayer> m_player;
    std::unique_ptr<OnboardingStagePresentation> m_presentation;
    QPointer<OnboardingStagePanel> m_panel;
    OnboardingTourView* m_view = nullptr;
    QTimer m_task;
    std::function<void()> m_taskAction;
    QMetaObject::Connection m_activeObserver;
    bool m_panelWasActive = false;
    std::optional<bool> m_lastVisible;
};

} // namespace pierlane
