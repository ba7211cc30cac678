#pragma once

// The step area of the in-dock welcome, shown once its introduction is over.
// In the tour phase the dock shows one row, "Your welcome tour is playing.",
// with a button that skips the tour, while the tour plays in its own window;
// in the permissions phase it shows the compact permission guide. When the
// guide is done the stage ends the welcome: the dock's content comes back,
// the completed welcome is recorded, and when window access is still missing
// the user's choice to run with limitations is recorded too.
//
// Without a tour window (no `presentOnboardingTour` installed on the store),
// or once the tour has been seen, the stage goes straight to the permissions.
// There is no way back from the permissions to the tour. While the stage is
// on screen it holds the dock open (an interaction token on the store).

#include "onboarding/DockOnboardingStep.h"
#include "onboarding/DockPermissionGuide.h"
#include "dock/model/OnboardingPermission.h"

#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <optional>
#include <utility>

class QLabel;

namespace pierlane {

class Animator;
class DockPermissionGuide;
class DockStore;
class SystemAppearance;
class OnboardingActionButton;
class UserDefaults;

class DockOnboardingStage : public QWidget {
    Q_OBJECT
public:
    static inline const QString guidedOnboardingVersionKey = QStringLiteral("guidedOnboardingVersion");
    static constexpr int guidedOnboardingVersion = 1;
    static constexpr double phaseChangeDuration = 0.18;
    static constexpr double finishSpringResponse = 0.28;
    static inline const QString tourPlayingText = QStringLiteral("Your welcome tour is playing.");
    static inline const QString skipTourTitle = QStringLiteral("Skip tour");
    static inline const QString skipTourLabel = QStringLiteral("Skip tour and choose optional permissions");

    // `defaults`: where the completed welcome is recorded (absent: the
    // services' user defaults, which the store reads at launch).
    // `services`: what the stage follows and the permission guide connects
    // through.
    DockOnboardingStage(DockStore& store, DockOnboardingStep step, QWidget* parent = nullptr,
                        UserDefaults* defaults = nullptr, DockPermissionServices services = {});
    ~DockOnboardingStage() override;

    DockOnboardingStep step() const { return m_step; }
    // The step the stage was created with.
    DockOnboardingStep initialStep() const { return m_initialStep; }
    QUuid hold() const { return m_hold; }
    bool holdsInteraction() const { return m_holding; }

    // The permission guide (from the permissions phase on), the tour row
    // and its skip button.
    DockPermissionGuide* guide() const { return m_guide; }
    QWidget* tourWaiting() const { return m_tourWaiting; }
    OnboardingActionButton* skipTourButton() const { return m_skipTour; }

    // Ends the welcome; what the permission guide calls when the user is done.
    void finish();
    // Shows `text` on `permission`'s step of the guide, now or as soon as
    // the guide is there.
    void showFailure(OnboardingPermission permission, const QString& text);

signals:
    void stepChanged();
    void finished();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool reduceMotion() const;
    void beginTourIfNeeded();
    void change(const DockOnboardingStep& step, bool animated);
    void skipTour();
    void placeLayers();

    QPointer<DockStore> m_store;
    DockPermissionServices m_services;
    SystemAppearance& m_appearance; // the store's, which outlives this view
    UserDefaults* m_defaults = nullptr;
    DockOnboardingStep m_step;
    DockOnboardingStep m_initialStep;
    QUuid m_hold = QUuid::createUuid();
    bool m_holding = false;
    std::optional<std::pair<OnboardingPermission, QString>> m_pendingFailure;

    QWidget* m_tourWaiting = nullptr;
    QLabel* m_tourText = nullptr;
    OnboardingActionButton* m_skipTour = nullptr;
    DockPermissionGuide* m_guide = nullptr;
    Animator* m_phase = nullptr; // 0 tour row ... 1 permission guide
};

} // namespace pierlane
