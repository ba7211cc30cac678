#pragma once

// A session's avatar: a square with rounded continuous corners showing the
// avatar cache's picture when it has one, otherwise a little robot drawn
// here, whose colour and eyes follow the session's bot identity. The
// application's cache has no loader, so the robot is what users see. Hidden
// from accessibility: the row or chip around it names the session.

#include "agents/AgentActivityModel.h"

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <optional>

class QPainter;

namespace pierlane {

class AgentBotAvatarCache;

// Where and in what colour the robot's six shapes go in a canvas, every
// length a fraction of the canvas's shorter side s, from its top-left corner.
struct AgentBotDrawing {
    static constexpr double saturation = 0.48;
    static constexpr double brightness = 0.9;
    static constexpr double backgroundOpacity = 0.18;

    static AgentBotDrawing layout(const QSizeF& canvas, double hue, int variant);

    QColor colour;
    QRectF background; // the whole canvas, in the colour at 0.18 opacity
    QRectF head;
    double headRadius = 0;
    QRectF leftEye; // black
    QRectF rightEye;
    double eyeRadius = 0;
    QRectF mouth; // black
    double mouthRadius = 0;
    QRectF antenna; // a circle in the colour

    void paint(QPainter& painter) const;
};

class AgentBotAvatarView : public QWidget {
    Q_OBJECT

public:
    // The corner radius over the side.
    static constexpr double cornerFraction = 0.32;

    // `cache` outlives the view (the application's one cache). The view asks
    // it only while `visible` is true.
    AgentBotAvatarView(AgentActivitySession session, double size, bool visible, AgentBotAvatarCache* cache,
                       QWidget* parent = nullptr);
    ~AgentBotAvatarView() override;

    const AgentActivitySession& session() const { return m_session; }
    double avatarSize() const { return m_size; }
    bool isAvatarVisible() const { return m_visible; }
    // Whether the cache's picture is shown instead of the robot.
    bool showsPicture() const { return m_raster.has_value(); }

    // A new session or visibility asks the cache again when the identity
    // key (or, switched off, its absence) changed; the picture is dropped
    // until the cache answers.
    void setSession(const AgentActivitySession& session);
    void setAvatarVisible(bool visible);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void restart();

    AgentActivitySession m_session;
    double m_size;
    bool m_visible;
    AgentBotAvatarCache* m_cache;
    std::optional<QImage> m_raster;
    // What the last lookup was started for: the key, or nothing while not
    // visible.
    bool m_started = false;
    std::optional<QString> m_runKey;
    // The running lookup: replaced (so cancelled) when the key changes.
    QPointer<QObject> m_run;
};

} // namespace pierlane
