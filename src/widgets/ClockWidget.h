#pragma once

// The clock widget's face: the time in large digits, a short date line when
// the widget is tall enough and a small analogue dial when it is wide enough.
// Live on the dock it redraws on a timeline aligned to the start of the
// minute (every second, or every minute under reduce motion); elsewhere it
// shows one fixed moment.

#include "widgets/kit/KeptBeneath.h"
#include "widgets/kit/WidgetEnvironment.h"
#include "widgets/kit/WidgetFaceCache.h"

#include <QDateTime>
#include <QFont>
#include <QLineF>
#include <QLocale>
#include <QWidget>

#include <functional>

class QPainter;

namespace pierlane {

class AlignedTimeline;

class ClockWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr double dialWidth = 132;
    static constexpr double dateHeight = 48;
    static constexpr double tallHeight = 70;
    static constexpr double monthWidth = 105;

    struct Layout {
        double timeSize = 19;
        double dialSide = 0; // 0: no dial
        bool dateLine = false;
        bool leading = false; // else centred

        friend bool operator==(const Layout&, const Layout&) = default;
    };
    static Layout layout(double width, double height);

    // The hour as two digits in the locale's 12- or 24-hour cycle without a
    // day-period marker, then the minutes, in the locale's short pattern.
    static QString timeText(const QDateTime& date, const QLocale& locale = QLocale());
    // "Sat 26" below 105 points, "Sat, Sep 26" from 105 on, in the locale.
    static QString dateText(const QDateTime& date, double width, const QLocale& locale = QLocale());
    // The complete date and the short time, for screen readers.
    static QString accessibilityText(const QDateTime& date, const QLocale& locale = QLocale());

    // The dial's hands, in radians clockwise from 12 o'clock, of the local
    // time of `date`.
    struct Hands {
        double hour = 0;
        double minute = 0;
        double second = 0;
    };
    static Hands hands(const QDateTime& date);
    // The same of a wall-clock time already in local time.
    static Hands hands(QTime localTime);
    // A point at radius `radius` and angle `angle` (clockwise from 12) about
    // `centre`, y down.
    static QPointF dialPoint(const QPointF& centre, double radius, double angle);
    static void paintDial(QPainter& painter, const QRectF& square, const QDateTime& date, bool showsSeconds,
                          bool dark);
    // The dial in its two layers: the disc with its hour marks, which never
    // moves, and the hands over it.
    static void paintDialFace(QPainter& painter, const QRectF& square, bool dark);
    static void paintDialHands(QPainter& painter, const QRectF& square, const QDateTime& date, bool showsSeconds,
                               bool dark);
    static void paintDialHands(QPainter& painter, const QRectF& square, const Hands& angles, bool showsSeconds,
                               bool dark);
    // What the seconds hand at `second` of a dial in `square` can touch:
    // the stroke's bounds with its round caps and antialiased edge.
    static QRectF secondsHandBounds(const QRectF& square, int second);

    // The first tick at or after `now` on a timeline that starts at the
    // minute's start and repeats every `periodSeconds`.
    static QDateTime nextTick(const QDateTime& now, int periodSeconds);
    static QDateTime minuteStart(const QDateTime& now);

    ClockWidget(double width, double height, QWidget* parent = nullptr);
    ~ClockWidget() override;

    void setEnvironment(const WidgetEnvironment& environment);
    const WidgetEnvironment& environment() const { return m_environment; }
    // The moment drawn now.
    QDateTime shownDate() const { return m_date; }
    // Whether the dial with its seconds hand is drawn: a face wide enough for
    // the dial, motion not reduced. Only then does the face tick every second.
    bool showsSecondsHand() const;
    bool ticking() const;
    // Where the dial sits in the face (empty without one), and the part of
    // the face a tick within the same minute redraws.
    QRectF dialSquare() const;
    QRect dialUpdateRect() const;
    // The part of the face a tick from `fromSecond` to `toSecond` within
    // the same minute redraws: where the seconds hand was and where it goes.
    QRect secondsHandUpdateRect(int fromSecond, int toSecond) const;
    // Where the next tick falls while ticking.
    QDateTime scheduledTick() const;
    // The clock the face reads (tests set one).
    void setClock(std::function<QDateTime()> clock);
    // Whether a tick within the minute draws the seconds hand straight into
    // the window's store and shows it there, from a kept picture of what the
    // window composed under the hand, instead of asking for a repaint that
    // composes the dock's layers beneath it again. The picture is what the
    // last repaint of the dial drew before the seconds hand; whenever it may
    // not hold (the face or the window changed, something lies over the
    // dial, the picture does not cover the hand's path) the tick asks for a
    // repaint as before. Off by default: only the live dock's face turns it on.
    void setDrawsTicksInPlace(bool inPlace);
    bool drawsTicksInPlace() const { return m_drawsTicksInPlace; }
    // How many ticks were drawn in place.
    int ticksDrawnInPlace() const { return m_ticksDrawnInPlace; }

    // Everything a paint of the face reads: the picture of the last paint is
    // drawn again until the shown minute (or anything else) changes; the
    // hands are drawn over it on every paint.
    struct Look {
        QSize size;
        double width = 0;
        double height = 0;
        QFont font;
        bool dark = false;
        bool seconds = false;
        // The start of the shown minute, in UTC (compared without a look at
        // the time zone).
        QDateTime date;
        // What the date reads as here (the locale and time zone can change
        // between two minutes).
        QString timeText;
        QString dateText;
        QTime localTime;
        friend bool operator==(const Look&, const Look&) = default;
    };
    // How often the face was drawn afresh.
    int faceRenders() const { return m_faceCache.renders(); }
    // How often the dial's disc and marks were drawn afresh.
    int dialRenders() const { return m_dialCache.renders(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QDateTime currentTime() const;
    void refresh();
    void tick(const QDateTime& date);
    // Reads m_date as local wall-clock time. The zone's offset is looked up
    // once a minute (or when `fresh`), and the minute's texts made then; the
    // seconds within it are counted from the minute's start.
    void readLocalTime(bool fresh);
    void paintPicture(QPainter& painter) const;
    // The two layers of the hands: the hour and minute hands, which hold for
    // the minute, and the seconds hand with the pin over it.
    static void paintSlowHands(QPainter& painter, const QRectF& square, const Hands& angles, bool dark);
    static void paintSecondsHand(QPainter& painter, const QRectF& square, const Hands& angles, bool showsSeconds);
    // Keeps what the window's store holds in `region` of the dial (of a paint
    // into that store, before the seconds hand is drawn).
    void keepComposed(const QRegion& region);
    // Draws the seconds hand in `area` straight into the window's store and
    // shows it; false (nothing drawn) when the kept picture may not hold.
    bool drawTickInPlace(const QRect& area);

    double m_width;
    double m_height;
    WidgetEnvironment m_environment;
    QDateTime m_date;
    // The shown minute: its start in milliseconds since the epoch, its local
    // wall-clock start (as a UTC date that reads the same), and its texts.
    qint64 m_minuteMsecs = 0;
    bool m_minuteKnown = false;
    QDateTime m_minuteWall;
    QTime m_localTime;
    QString m_timeText;
    QString m_dateText;
    AlignedTimeline* m_timeline = nullptr;
    KeyedFaceCache<Look> m_faceCache{this};
    // The dial's disc and marks, which hold still while the digits change
    // every minute; keyed by the appearance.
    mutable KeyedFaceCache<bool> m_dialCache{this};
    bool m_drawsTicksInPlace = false;
    int m_ticksDrawnInPlace = 0;
    // What the window composed under the seconds hand, over the dial's
    // update rect.
    KeptBeneath m_underHand;
};

} // namespace pierlane
