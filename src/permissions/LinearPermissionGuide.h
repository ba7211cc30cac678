#pragma once

// A one-row, step-by-step guide through the seven optional permissions, one
// permission at a time in a fixed order. Each step says in a short hint
// where to go in System Settings and what to switch on, while a small
// preview card plays the same path (open Settings, search, choose the pane,
// switch it on) every 1.1 s. "Connect" asks the owner for the permission, or
// opens the settings pane when the permission was refused; the step button
// moves on ("Later", "Next", "Done" on the last step); the close button ends
// the guide. The guide changes no permission itself: it shows the states its
// owner hands it and calls back.
//
// What fits is decided by the width: the companion badge above 700 points,
// the preview above 520, tighter spacing and a smaller hint below 600.

#include "dock/model/OnboardingPermission.h"
#include "permissions/PermissionGuideConnection.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <QHash>

#include <functional>

class QFont;
class QHBoxLayout;
class QLabel;

namespace pierlane {

class DockGuideButton;
class DockGuideCompanion;
class PermissionGuidePreview;
class PermissionSettingsHandoff;
class SettingsPressButton;
class SystemAppearance;

class LinearPermissionGuide : public QWidget {
    Q_OBJECT
public:
    using Connect = std::function<void(OnboardingPermission)>;
    using Finish = std::function<void()>;

    static constexpr int stepCount = 7;
    static constexpr int phaseIntervalMilliseconds = 1100;
    static constexpr double stepAnimationDuration = 0.18;
    static constexpr double phaseSpringResponse = 0.28;

    static inline const QString closeLabel = QStringLiteral("Finish setup for now");
    static inline const QString previewHelp = QStringLiteral("Preview only. Nothing here changes access.");
    static inline const QString connectedStatus = QStringLiteral("Connected");
    static inline const QString optionalStatus = QStringLiteral("Optional · you can do this later");

    // What the width allows.
    struct Layout {
        bool narrow = false;         // below 600 points
        bool showsCompanion = false; // above 700
        bool showsPreview = false;   // above 520
        int spacing = 14;
        int padding = 14;
        int hintFontSize = 11;

        friend bool operator==(const Layout&, const Layout&) = default;
    };
    static Layout layoutFor(double width);

    // `handoff` opens the desktop's settings for a refused permission;
    // `appearance` says whether Reduce Motion is on; both outlive the guide.
    LinearPermissionGuide(PermissionSettingsHandoff& handoff, SystemAppearance& appearance,
                          PermissionGuideConnections connections, bool visible,
                          Connect connect, Finish finish, QWidget* parent = nullptr);
    ~LinearPermissionGuide() override;

    // The owner's inputs: the state of each permission (a missing one shows
    // as never checked) and whether the guide is on screen for the user.
    void setConnections(const PermissionGuideConnections& connections);
    const PermissionGuideConnections& connections() const { return m_connections; }
    void setGuideVisible(bool visible);
    bool guideVisible() const { return m_visible; }
    // The wait between two stages of the preview (1.1 s).
    void setPhaseInterval(int milliseconds);

    int index() const { return m_index; }
    int phase() const { return m_phase; }
    int replay() const { return m_replay; }
    OnboardingPermission permission() const;
    PermissionGuideConnection connection() const;
    bool connected() const;
    // The hint as shown now.
    QString hint() const;
    QString animationIdentity() const;
    // The preview is waiting for its next stage.
    bool isAnimating() const { return m_phaseTimer.isActive(); }

    // Shows `text` in the hint line on `permission`'s step, until the user
    // moves past that step: what a settings pane that would not open leaves
    // the user.
    void showFailure(OnboardingPermission permission, const QString& text);

    // The step's words. paneName() is where the need is met on this
    // desktop ("the sound settings", "the window manager").
    static QString paneName(OnboardingPermission permission);
    static QString hint(OnboardingPermission permission, const PermissionGuideConnection& connection,
                        bool reduceMotion, int phase);
    static QString counter(int index);
    static QString stepTitle(int index, bool connected);
    static QString connectTitle(bool requesting);
    static QString status(bool connected);
    static QString accessibilityLabel(OnboardingPermission permission, int index,
                                      const PermissionGuideConnection& connection);
    static QString accessibilityValue(OnboardingPermission permission);
    static QString helpText(OnboardingPermission permission);
    static QString connectHelp(OnboardingPermission permission);
    static QString previewLabel(OnboardingPermission permission);
    // Restarting the preview follows this text: the step, whether the guide
    // is visible, Reduce Motion, the replay count and whether connected.
    static QString animationIdentity(OnboardingPermission permission, bool visible, bool reduceMotion, int replay,
                                     bool connected);
    // `text` broken into at most `maxLines` lines of `width`; the last line
    // ends in "…" when the text goes on.
    static QStringList wrappedLines(const QString& text, const QFont& font, double width, int maxLines);

    DockGuideButton* connectButton() const { return m_connect; }
    DockGuideButton* stepButton() const { return m_step; }
    SettingsPressButton* closeButton() const { return m_close; }
    SettingsPressButton* previewButton() const { return m_previewButton; }
    PermissionGuidePreview* preview() const { return m_preview; }
    DockGuideCompanion* companion() const { return m_companion; }
    QWidget* textColumn() const { return m_column; }

signals:
    void phaseChanged(int phase);
    void indexChanged(int index);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool reduceMotion() const;
    void refresh();
    void applyLayout();
    void setPhase(int phase, bool animated);
    // The preview's run: restarted whenever its identity changes.
    void followIdentity();
    void restartPreview();
    void advancePreview();
    void pressConnect();
    void pressStep();
    void pressReplay();

    PermissionSettingsHandoff& m_handoff;
    SystemAppearance& m_appearance;
    PermissionGuideConnections m_connections;
    bool m_visible = false;
    Connect m_connectAction;
    Finish m_finishAction;
    int m_index = 0;
    int m_phase = 0;
    int m_replay = 0;
    bool m_onScreen = false;
    QString m_runningIdentity;
    QTimer m_phaseTimer;
    int m_nextPhase = 1;
    QHash<OnboardingPermission, QString> m_failures;

    QHBoxLayout* m_row = nullptr;
    DockGuideCompanion* m_companion = nullptr;
    SettingsPressButton* m_previewButton = nullptr;
    PermissionGuidePreview* m_preview = nullptr;
    QWidget* m_column = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_counter = nullptr;
    QWidget* m_hint = nullptr;
    QLabel* m_status = nullptr;
    DockGuideButton* m_connect = nullptr;
    DockGuideButton* m_step = nullptr;
    SettingsPressButton* m_close = nullptr;
};

} // namespace pierlane
