#pragma once

// What a first-time user sees inside the dock: a short introduction in which
// the logo and the product name fade in on the welcome's backdrop, then the
// step area with the guided stage. "Skip intro" cuts the introduction short;
// under Reduce Motion, for a preview store, or when the welcome is raised
// already expanded (as the limited-access notice does), the step area comes
// at once. Waiting → introducing → steps, never back; a flow that is removed
// and shown again starts from waiting with a new interaction token.
//
// The introduction restarts whenever the dock's visibility, the store's
// expanded flag, Reduce Motion or the skip changes: a hidden dock does not
// advance, and a run interrupted during its 0.32 s wait ends silently.
// While on screen the flow holds the dock open.

#include "onboarding/DockOnboardingStep.h"
#include "onboarding/DockPermissionGuide.h"
#include "dock/model/OnboardingPermission.h"

#include <QPointer>
#include <QSizeF>
#include <QTimer>
#include <QUuid>
#include <QWidget>

#include <optional>
#include <utility>

class QLabel;

namespace pierlane {

class Animator;
class DockOnboardingBackdrop;
class DockOnboardingStage;
class DockStore;
class SystemAppearance;
class PierLaneLogo;
class SettingsPressButton;

class DockOnboardingFlow : public QWidget {
    Q_OBJECT
public:
    enum class State { waiting, introducing, steps };

    // What the size offered to the flow decides.
    struct Metrics {
        double logoWidth = 0;  // 0.24 × width, within 92 ... 158
        bool narrow = false;   // width below 460
        bool sideBySide = false; // width of at least 600 with the steps shown
        double stageInset = 0; // logo width + 20 when side by side
        double headerX = 0;    // 16 when side by side, else centred
        QSizeF logoFrame;      // 26 × 22 narrow, else 34 × 22
        int nameSize = 16;     // 13 narrow

        friend bool operator==(const Metrics&, const Metrics&) = default;
    };
    static Metrics metrics(double width, bool showStep);

    static constexpr int introductionDelayMilliseconds = 320;
    static constexpr double revealDuration = 0.24;
    static constexpr double headerSpringResponse = 0.45;
    static constexpr int headerSpacing = 9;
    static constexpr int skipTrailingPadding = 18;
    static inline const QString productName = QStringLiteral("PierLane");
    static inline const QString skipIntroTitle = QStringLiteral("Skip intro");
    static inline const QString skipIntroLabel = QStringLiteral("Skip animation and start the feature tour");

    // `services`: what the stage's permission guide connects through.
    explicit DockOnboardingFlow(DockStore& store, QWidget* parent = nullptr, DockPermissionServices services = {});
    ~DockOnboardingFlow() override;

    DockStore* store() const;
    State state() const;
    bool showStep() const { return m_showStep; }
    bool startsWithFeatures() const { return m_startsWithFeatures; }
    bool skipped() const { return m_skipped; }
    bool revealed() const { return m_revealed; }
    QUuid hold() const { return m_hold; }
    bool holdsInteraction() const { return m_holding; }
    // The introduction is in its wait before the step area.
    bool isWaiting() const { return m_sleep.isActive(); }

    // The wait between the header's fade and the step area (0.32 s).
    void setIntroductionDelay(int milliseconds);
    // "Skip intro".
    void skipIntro();
    // Shows `text` on `permission`'s step of the guide once it is there.
    void showFailure(OnboardingPermission permission, const QString& text);

    DockOnboardingStage* stage() const { return m_stage; }
    QWidget* header() const { return m_header; }
    SettingsPressButton* skipIntroButton() const { return m_skip; }
    // The header's opacity as drawn now.
    double headerOpacity() const;

signals:
    void stateChanged();
    // The step area was revealed by the introduction.
    void stepsPresented();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool reduceMotion() const;
    // A restart of the introduction: the running one is cancelled and a new
    // run starts on the next turn of the event loop.
    void restartIntroduction();
    void runIntroduction();
    void presentSteps();
    void setShowStep(bool animated);
    void reset();
    void updateHeader(bool animated);
    void relayout();

    QPointer<DockStore> m_store;
    DockPermissionServices m_services;
    SystemAppearance& m_appearance; // the store's, which outlives this view
    bool m_showStep = false;
    bool m_startsWithFeatures = false;
    bool m_skipped = false;
    bool m_revealed = false;
    QUuid m_hold = QUuid::createUuid();
    bool m_holding = false;
    bool m_appeared = false;
    bool m_lastReduceMotion = false;
    bool m_lastSideBySide = false;
    // The welcome was taken away while the dock itself was hidden: the next
    // showing starts afresh.
    bool m_resetPending = false;
    std::optional<std::pair<OnboardingPermission, QString>> m_pendingFailure;

    QTimer m_restart; // the next run, on the next turn of the event loop
    QTimer m_sleep;   // the introduction's wait

    DockOnboardingBackdrop* m_backdrop = nullptr;
    QWidget* m_header = nullptr;
    PierLaneLogo* m_logo = nullptr;
    QLabel* m_name = nullptr;
    SettingsPressButton* m_skip = nullptr;
    DockOnboardingStage* m_stage = nullptr;
    Animator* m_headerOpacity = nullptr;
    Animator* m_headerX = nullptr;
    Animator* m_stageOpacity = nullptr;
};

} // namespace pierlane
