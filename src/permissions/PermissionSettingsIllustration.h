#pragma once

// A small drawing of a settings window for the permission the guide explains:
// the sidebar, the pane title and this application's row with its switch. It
// plays a short run once by itself when first visible and again on "Replay":
// a pointer moves to the switch, clicks, and the switch turns on. While it
// plays it moves the guide's current step (0 "Find the setting", 1 "Allow
// access", 2 "Return to PierLane") so the written steps follow the picture.
// Under Reduce Motion it shows the finished picture at once and sets step 1.
// The drawing is decoration: it grants nothing.
//
// A run is owed while `revision` is ahead of `playedRevision`; each change of
// the run key (revision, guide visible, Reduce Motion) and each time the view
// comes on screen cancels the run in progress (which then ends in the
// finished state) and starts over; hiding the view cancels too. A cancelled
// run counts as played.

#include "dock/model/OnboardingPermission.h"

#include <QPointF>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QPainter;
class QTimer;
class QToolButton;

namespace pierlane {

class Animator;
class SystemAppearance;

class PermissionSettingsIllustration : public QWidget {
    Q_OBJECT
public:
    // The run, in seconds from its start.
    static constexpr double glideAt = 0.75;
    static constexpr double clickAt = 1.70;
    static constexpr double releaseAt = 1.88;
    static constexpr double finishAt = 3.28;
    static constexpr double glideDuration = 0.4;
    static constexpr double clickDuration = 0.18;
    static constexpr double releaseDuration = 0.18;
    static constexpr double pressedPointerScale = 0.82;

    // The scene's geometry, in points.
    static constexpr int sceneHeight = 164;
    static constexpr int sidebarWidth = 96;
    static constexpr double pointerStartX = 68;
    static constexpr double pointerStartY = 99;
    static constexpr double switchInsetFromRight = 28;  // the switch's centre from the scene's right edge
    static constexpr double appRowCentreY = 83;
    static constexpr double secondRowCentreY = 116;
    static constexpr int secondRowAutomationIndent = 34;

    // What the drawing says for a permission.
    struct SceneTexts {
        QString sidebarItem;
        QString breadcrumb;
        QString paneTitle;
        std::optional<QString> secondRow; // the row the switch sits on, when not this application's
        int secondRowIndent = 0;
    };
    static SceneTexts texts(OnboardingPermission permission);
    // "Settings illustration. " + the route + ". " + the "Allow access" instruction.
    static QString accessibilityLabel(OnboardingPermission permission);

    struct AnimationKey {
        int revision = 0;
        bool visible = false;
        bool reduceMotion = false;
        friend bool operator==(const AnimationKey&, const AnimationKey&) = default;
    };

    // Follows the Reduce Motion setting of `appearance`.
    PermissionSettingsIllustration(SystemAppearance& appearance, OnboardingPermission permission, bool guideVisible,
                                   QWidget* parent = nullptr);
    ~PermissionSettingsIllustration() override;

    OnboardingPermission permission() const { return m_permission; }
    bool guideVisible() const { return m_guideVisible; }
    void setGuideVisible(bool visible);
    bool reduceMotion() const;

    // The guide's current step as this view last wrote it (0 at first).
    int step() const { return m_step; }
    int revision() const { return m_revision; }
    int playedRevision() const { return m_playedRevision; }
    bool playing() const { return m_playing; }
    bool pointerAtSwitch() const { return m_pointerAtSwitch; }
    bool clicking() const { return m_clicking; }
    // The switch as drawn: on under Reduce Motion, else as the run left it.
    bool switchOn() const;
    bool pointerShown() const { return m_playing && !reduceMotion(); }
    AnimationKey animationKey() const;

    // Plays the run again (the "Replay" button).
    void replay();

    // How fast the run's waits and motions pass: 1 is real time, smaller is
    // faster, 0 passes each wait on the next turn of the event loop.
    void setTimeScale(double scale) { m_timeScale = scale < 0 ? 0 : scale; }
    double timeScale() const { return m_timeScale; }

    // The pointer's resting points in the scene for a scene width.
    QPointF pointerStart() const { return QPointF(pointerStartX, pointerStartY); }
    QPointF switchCentre(double sceneWidth) const;
    // Where the pointer is drawn now (its centre) and at what scale.
    QPointF pointerPosition() const;
    double pointerScale() const;

    QToolButton* replayButton() const { return m_replay; }
    QLabel* staticLabel() const { return m_static; }
    QWidget* scene() const { return m_scene; }

    // Draws the scene into `rect` (used by the scene widget).
    void paintScene(QPainter& painter, const QRectF& rect) const;

signals:
    // The guide's step index, written by the run.
    void stepChanged(int step);
    void playingChanged(bool playing);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void restartTask();
    void cancelTask();
    void startRun();
    void advance();
    void schedule(double seconds);
    void finishInstantly();
    void setStep(int step);
    void setPlaying(bool playing);
    void animate(Animator* animator, double target, double duration, bool easeInOut);
    void jump(Animator* animator, double target);
    void updateHeader();
    double sceneWidth() const;

    OnboardingPermission m_permission;
    bool m_guideVisible = false;
    QPointer<SystemAppearance> m_appearance;
    bool m_lastReduceMotion = false;

    int m_revision = 1;
    int m_playedRevision = 0;
    bool m_enabled = false;
    bool m_playing = false;
    bool m_pointerAtSwitch = false;
    bool m_clicking = false;
    int m_step = 0;

    bool m_onScreen = false;
    bool m_running = false; // a run is in progress
    int m_stage = 0;        // the next point of the run to reach
    double m_timeScale = 1;
    QTimer* m_wait = nullptr;

    Animator* m_glide = nullptr;     // pointer: 0 at the start point, 1 on the switch
    Animator* m_press = nullptr;     // pointer scale
    Animator* m_toggle = nullptr;    // switch: 0 off, 1 on
    Animator* m_highlight = nullptr; // sidebar item ground opacity

    QToolButton* m_replay = nullptr;
    QLabel* m_static = nullptr;
    QWidget* m_scene = nullptr;
};

} // namespace pierlane
