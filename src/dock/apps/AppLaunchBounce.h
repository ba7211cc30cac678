#pragma once

// The launch bounce of one dock icon. While its application has a launch
// token, the icon hops 25 ms after the token came up and then every 0.85 s
// (0.80 s of motion, 0.05 s at rest), until the token is withdrawn, the dock
// hides or Reduce motion is turned on. A hop under way when the rhythm stops
// plays to its end.
//
// offset() is the icon's vertical displacement in points, in Qt's y-down
// coordinates: a negative offset lifts the icon, so the view adds it to the
// icon's y directly.

#include "foundation/Animation.h"

#include <QObject>
#include <QTimer>
#include <QUuid>

#include <optional>

namespace pierlane {

class AppLaunchBounce : public QObject {
    Q_OBJECT
    Q_PROPERTY(double offset READ offset NOTIFY offsetChanged)
public:
    // Wait from a (re)start of the rhythm to the first hop.
    static constexpr int firstBounceDelayMs = 25;
    // From the start of one hop to the start of the next.
    static constexpr int bounceIntervalMs = 850;

    explicit AppLaunchBounce(QObject* parent = nullptr);

    // The height of the first hop for a dock `height` points tall with icons
    // of `iconSize`: half the room above the icon less 3, within 6...12.
    static double lift(double height, double iconSize);

    // One hop: up by `lift`, down, up by 0.42 × `lift`, down; 0.80 s.
    static KeyframeTrack track(double lift);

    // The launch in progress of the icon's application, absent when none.
    std::optional<QUuid> token() const { return m_token; }
    void setToken(const std::optional<QUuid>& token);
    double liftHeight() const { return m_lift; }
    // Applies from the next hop on.
    void setLift(double lift);
    // No bounce: Reduce motion is on or the dock is not visible. The icon
    // stays in place while this is true, even mid-hop.
    bool reduced() const { return m_reduced; }
    void setReduced(bool reduced);
    // Sets all three; a change of the token or of `reduced` restarts the
    // rhythm.
    void update(const std::optional<QUuid>& token, double lift, bool reduced);

    // How many hops have started since creation.
    int trigger() const { return m_trigger; }
    // Whether the rhythm runs (a token is present and motion is allowed).
    bool isActive() const { return m_delay.isActive() || m_interval.isActive(); }
    // The current vertical offset (negative = up).
    double offset() const;

signals:
    void offsetChanged(double offset);

private:
    void restart();
    void bounce();

    std::optional<QUuid> m_token;
    double m_lift = 6;
    bool m_reduced = false;
    int m_trigger = 0;
    QTimer m_delay;
    QTimer m_interval;
    Animator m_motion;
};

} // namespace pierlane
