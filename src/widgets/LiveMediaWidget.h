#pragma once

// The dock's now-playing face: the artwork, title, artist or status line, an
// optional position line and the transport buttons of what plays, or an idle
// prompt when nothing does. Everything shown comes from the store's
// now-playing service; the only thing it asks of the service is a transport
// command. Sizes step at fixed face heights (48, 70 and 76 points) and the
// skip buttons fold away on narrow widgets.

#include "dock/model/WidgetMetrics.h"
#include "music/PlayingItem.h"
#include "widgets/kit/WidgetEnvironment.h"
#include "widgets/kit/WidgetFaceCache.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QPainter;

namespace pierlane {

class AppNotifications;
class CircularControl;
class MusicScrubber;
class NowPlayingService;

// The idle prompt: a note symbol and "Play music".
namespace MusicIdlePrompt {
inline const QString text = QStringLiteral("Play music");
inline const QString symbol = QStringLiteral("music.note");
struct Layout {
    double spacing = 8;
    double symbolSize = 14;
    double textSize = 11;

    friend bool operator==(const Layout&, const Layout&) = default;
};
Layout layout(double height);
void paint(QPainter& painter, const QRectF& area, double height, const QColor& ink, const QColor& quietInk);
} // namespace MusicIdlePrompt

// The square drawn where a track without artwork would show it.
namespace MusicNoteTile {
double cornerRadius(double size);
void paint(QPainter& painter, const QRectF& square, double symbolSize, const QColor& quietInk);
} // namespace MusicNoteTile

// Previous, play or pause, and next.
class MusicTransportControls : public QWidget {
    Q_OBJECT
public:
    static inline const QString previousLabel = QStringLiteral("Previous track");
    static inline const QString nextLabel = QStringLiteral("Next track");
    static inline const QString pauseLabel = QStringLiteral("Pause playback");
    static inline const QString resumeLabel = QStringLiteral("Resume playback");
    static constexpr double skipSize = 24;
    static constexpr double skipFrame = 28;

    // How far the skip buttons are shown at a widget width: 0 up to 234
    // points, 1 from 290, eased (smoothstep) in between.
    static double foldFactor(double width);

    MusicTransportControls(NowPlayingService* service, double width, double size, QWidget* parent = nullptr);

    void setEnvironment(const WidgetEnvironment& environment);
    void setWidgetWidth(double width);
    double widgetWidth() const { return m_width; }
    double buttonSize() const { return m_size; }

    CircularControl* previousControl() const { return m_previous; }
    CircularControl* playPauseControl() const { return m_playPause; }
    CircularControl* nextControl() const { return m_next; }
    // The width each skip button's frame takes now.
    double skipFrameWidth() const { return skipFrame * foldFactor(m_width); }

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void placeButtons();

    QPointer<NowPlayingService> m_service;
    double m_width;
    double m_size;
    QWidget* m_previousFrame = nullptr;
    QWidget* m_nextFrame = nullptr;
    CircularControl* m_previous = nullptr;
    CircularControl* m_playPause = nullptr;
    CircularControl* m_next = nullptr;
};

class LiveMediaWidget : public QWidget {
    Q_OBJECT
public:
    // What the face shows for an item (or none) at a face height.
    struct Layout {
        bool idle = true;
        double spacing = 8;
        QString toolTip;
        double artworkSize = 28;
        double noteSymbolSize = 14;
        QString title;
        double titleSize = 11;
        // Absent below 48 points.
        std::optional<QString> secondLine;
        bool scrubber = false;
        bool scrubberTimes = false;
        double controlSize = 26;

        friend bool operator==(const Layout&, const Layout&) = default;
    };
    static Layout layout(const std::optional<PlayingItem>& item, const QString& status, double height);

    // `width`: the widget's width on the dock; `hold` is handed to the
    // position line unchanged, which hears desktop switches on
    // `notifications`.
    LiveMediaWidget(NowPlayingService* service, AppNotifications& notifications, WidgetMetrics metrics, double width,
                    std::function<void(bool)> hold, QWidget* parent = nullptr);

    void setEnvironment(const WidgetEnvironment& environment);
    const WidgetEnvironment& environment() const { return m_environment; }
    void setWidgetWidth(double width);

    Layout currentLayout() const;
    MusicTransportControls* transport() const { return m_transport; }
    MusicScrubber* scrubber() const { return m_scrubber; }
    // Where the artwork (or note tile) is drawn; empty while idle.
    QRectF artworkRect() const;

    // Everything a paint of the face reads: the picture of the last paint is
    // drawn again while it is unchanged.
    struct Look {
        QSize size;
        Layout layout;
        double metricsHeight = 0;
        bool dark = false;
        qint64 artwork = 0; // the artwork, by its key
        bool playing = false;
        QRectF artworkRect;
        QRectF textColumn;
        double scrubberHeight = 0;
        friend bool operator==(const Look&, const Look&) = default;
    };
    // How often the face was drawn afresh.
    int faceRenders() const { return m_faceCache.renders(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void place();
    QRectF textColumn() const;
    void paintPicture(QPainter& painter, const Look& look, const QImage& artwork) const;

    QPointer<NowPlayingService> m_service;
    AppNotifications& m_notifications;
    WidgetMetrics m_metrics;
    double m_width;
    std::function<void(bool)> m_hold;
    WidgetEnvironment m_environment;
    MusicTransportControls* m_transport = nullptr;
    MusicScrubber* m_scrubber = nullptr;
    Layout m_layout;
    KeyedFaceCache<Look> m_faceCache{this};
};

} // namespace pierlane
