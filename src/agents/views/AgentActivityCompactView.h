#pragma once

// The resting notch's agent status, on both sides of the camera cutout: on
// the left the avatar chips of up to three active sessions and a count of
// the others, over the cutout an empty gap, on the right the primary
// session's two-line status. A chip or the status hands its session to the
// host, which selects it and opens the notch. While the primary session runs
// its chip pulses once per poll: the pulse has no timer of its own, it
// follows the snapshot's check time, and stays still whenever the view is
// hidden, the service inactive, the host animating, motion reduced, Low
// Power Mode on or the machine hot.

#include "agents/AgentActivityModel.h"
#include "platform/ThermalSensors.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QHBoxLayout;
class QLabel;
class QVariantAnimation;

namespace pierlane {

class AgentActivityService;
class AgentBotAvatarCache;
class AgentBotAvatarView;
class PowerSources;
class ThermalSensors;

// One session's chip: its avatar with a status dot, scaled for the pulse.
class AgentActivityCompactChip : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr double avatarSize = 18;
    static constexpr int chipWidth = 20;
    static constexpr int pulseMs = 350;

    AgentActivityCompactChip(const AgentActivitySession& session, AgentBotAvatarCache* avatars, bool reduceMotion,
                             QWidget* parent = nullptr);

    const AgentActivitySession& session() const { return m_session; }
    // `scale` is reached over 0.35 s when `animated`, at once otherwise.
    void setState(const AgentActivitySession& session, const QColor& dot, bool avatarVisible, double scale,
                  bool animated);
    AgentBotAvatarView* avatar() const { return m_avatar; }
    QColor dotColour() const { return m_dot; }
    // The scale the chip is moving to, and the one drawn now.
    double targetScale() const { return m_target; }
    double scale() const { return m_scale; }
    bool isPulseAnimating() const;

    QSize sizeHint() const override { return QSize(chipWidth, int(avatarSize) + 2); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AgentActivitySession m_session;
    AgentBotAvatarView* m_avatar = nullptr;
    QColor m_dot;
    double m_scale = 1;
    double m_target = 1;
    QVariantAnimation* m_animation = nullptr;
};

class AgentActivityCompactView : public QWidget {
    Q_OBJECT

public:
    static constexpr int chipLimit = 3;
    static constexpr double pulseScale = 1.04;

    // `service` outlives the view or is destroyed first. `power` and
    // `thermal` (may be null: Low Power Mode off, nominal) are read on each
    // drawing; the view does not follow their changes.
    AgentActivityCompactView(AgentActivityService* service, double cutoutWidth, bool visible, bool quietMotion,
                             std::function<void(const QString&)> selectAndExpand, PowerSources* power = nullptr,
                             ThermalSensors* thermal = nullptr, QWidget* parent = nullptr);

    void setCutoutWidth(double width);
    // Whether the content is really on screen: off takes no clicks, leaves
    // accessibility, loads no avatars and keeps still.
    void setContentVisible(bool visible);
    bool isContentVisible() const { return m_visible; }
    void setQuietMotion(bool quiet);
    void setReduceMotion(bool reduce);

    // ---- Rules ----
    static bool motionAllowed(bool visible, bool active, bool quietMotion, bool reduceMotion, bool lowPowerMode,
                              ThermalState thermal);
    // The chip's scale: 1.04 on an even three-second step of `now` for the
    // running primary while motion is allowed, 1 otherwise.
    static double scale(const AgentActivitySession& session, const AgentActivitySession* primary, bool motionAllowed,
                        const QDateTime& now);
    // The chip's tooltip: name, "Last observed: " once stale, the status and
    // the wait.
    static QString description(const AgentActivitySession& session, const QDateTime& now);
    // "Working", "Waiting" or "Last waiting".
    static QString title(const AgentActivitySession& primary, const QDateTime& now);
    // The wait, else "N agents" for two or more, else nothing.
    static std::optional<QString> detail(const AgentActivitySession& primary, qsizetype activeCount,
                                         const QDateTime& now);

    // ---- What is shown now ----
    const std::vector<AgentActivityCompactChip*>& chips() const { return m_chips; }
    QLabel* overflowLabel() const { return m_overflow; }
    QWidget* gap() const { return m_gap; }
    QAbstractButton* statusButton() const { return m_status; }
    QLabel* titleLabel() const { return m_title; }
    QLabel* detailLabel() const { return m_detail; }
    std::optional<QString> primaryID() const { return m_primaryID; }
    bool isMotionAllowed() const { return m_motionAllowed; }

    void sync();

private:
    QPointer<AgentActivityService> m_service;
    double m_cutoutWidth;
    bool m_visible;
    bool m_quietMotion;
    bool m_reduceMotion = false;
    std::function<void(const QString&)> m_selectAndExpand;
    QPointer<PowerSources> m_power;
    ThermalSensors* m_thermal;

    QHBoxLayout* m_chipRow = nullptr;
    std::vector<AgentActivityCompactChip*> m_chips;
    QLabel* m_overflow = nullptr;
    QWidget* m_gap = nullptr;
    QAbstractButton* m_status = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_detail = nullptr;
    std::optional<QString> m_primaryID;
    std::optional<QDateTime> m_lastCheckedAt;
    bool m_motionAllowed = false;
};

} // namespace pierlane
