#pragma once

// The one face of the four system-figure widgets (processor, memory, battery,
// start-up volume): given one value, its maximum, the processor history and
// the charging flag, it draws a processor layout with a history graph, a
// battery layout around the battery cell, or a capacity layout with a
// segmented bar. `ResourceWidgetFace` is the value the face is drawn from,
// with every derived text, colour and size; `ResourceWidgetFaceView` draws
// it. Neither reads a service.

#include "dock/model/WidgetKind.h"
#include "dock/model/WidgetMetrics.h"
#include "widgets/kit/KeptBeneath.h"
#include "widgets/kit/WidgetEnvironment.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainterPath>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QSize>
#include <QStaticText>
#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

class QPainter;

namespace pierlane {

class AppNotifications;
class Animator;
class BatteryCell;

struct ResourceWidgetFace {
    // Below this height a face is compact.
    static constexpr double compactHeight = 70;
    static constexpr double processorCaptionHeight = 76;
    static constexpr double batteryCellHeight = 48;
    static constexpr double labelWidth = 100;
    static constexpr double leadingReadoutWidth = 95;
    static constexpr double cellWidth = 29;
    static constexpr double barHeight = 4;
    static constexpr double segmentSpacing = 2;
    static constexpr double readoutMinimumScale = 0.65;

    WidgetKind kind = WidgetKind::cpu;
    std::optional<double> value;
    double maximum = 100;
    std::vector<double> history;
    bool charging = false;
    bool sample = false;
    WidgetMetrics metrics;

    enum class Layout { processor, battery, capacity };
    Layout layout() const;
    bool compact() const { return metrics.height < compactHeight; }

    QColor accent() const;
    // The rounded value ("—" while there is none).
    QString reading() const;
    QString label() const;
    // The share of the maximum, 0...1, that the cell and the bar show.
    double fraction() const;
    // The readout's unit: "%" but for storage, whose unit is in the label.
    QString suffix() const;

    // What screen readers hear: the kind's title, then the figure with its
    // unit and the label ("43 percent. CPU").
    QString accessibilityLabel() const;
    QString accessibilityValue() const;

    // The sizes and pieces of the layout at the face's metrics.
    struct Sizes {
        double spacing = 0;
        double readoutSize = 0;
        double stripHeight = 0;      // processor: the history strip
        std::optional<QString> caption; // processor: the line under the graph
        std::optional<double> cellHeight; // battery: the cell's height when drawn
        bool labelLine = false;      // battery and capacity: the label under the readout
        bool readoutCentred = false; // centred, else leading
        friend bool operator==(const Sizes&, const Sizes&) = default;
    };
    Sizes sizes() const;

    // The capacity bar of `width` points: how many segments, and how many of
    // them are lit at `fraction`.
    static int segmentCount(double width);
    static int litSegments(int count, double fraction);
    // The history graph across `rect`.
    QPainterPath historyPath(const QRectF& rect) const;

    friend bool operator==(const ResourceWidgetFace&, const ResourceWidgetFace&) = default;
};

class ResourceWidgetFaceView : public QWidget {
    Q_OBJECT
public:
    // The battery's cell hears the charger notices on `notifications`.
    ResourceWidgetFaceView(const ResourceWidgetFace& face, AppNotifications& notifications, QWidget* parent = nullptr);
    ~ResourceWidgetFaceView() override;

    const ResourceWidgetFace& face() const { return m_face; }
    // Redraws only when something drawn changed (the history counts only
    // where the graph shows it, the charging flag only for the battery);
    // answers whether it did.
    bool setFace(const ResourceWidgetFace& face);
    // Whether two faces draw the same picture.
    static bool drawsSame(const ResourceWidgetFace& a, const ResourceWidgetFace& b);
    const WidgetEnvironment& environment() const { return m_environment; }
    void setEnvironment(const WidgetEnvironment& environment);

    // A new reading rolls in over the old one for this long; with reduce
    // motion on it just replaces it.
    static constexpr double readingTransition = 0.3;
    // Whether the old reading is still rolling out.
    bool readingTransitionRunning() const;

    // The battery layout's cell (absent in other layouts and on short faces).
    BatteryCell* batteryCell() const { return m_cell; }
    // The reading's font at a size, and the suffix's.
    static QFont readingFont(const QFont& base, double size);
    static QFont suffixFont(const QFont& base, double size);

    // Where the pieces sit in the view (for the cell and for tests).
    QRectF cellRect() const;
    QRectF barRect() const;
    QRectF stripRect() const;
    QRectF readoutRect() const;
    // What a frame of the roll repaints: the span of the two readings within
    // the readout, the suffix and the blank beside them left out.
    QRect rollRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Placement {
        QRectF readout;
        QRectF strip;
        QRectF bar;
        QRectF cell;
        QRectF caption; // caption or label line
        QRectF title;   // the processor row's "CPU"
    };
    // Everything a paint needs that only the face, the size and the font
    // decide: worked out once and kept until one of them changes, so that a
    // frame of the roll lays out no text.
    struct Laid {
        QSize size;
        ResourceWidgetFace::Sizes sizes;
        Placement place;
        QString reading;
        QString suffix;
        bool withSuffix = false;
        // The texts as laid out once, drawn as they are at every frame.
        QStaticText readingText;
        QStaticText previousText;
        QStaticText suffixText;
        double readingAscent = 0;
        double suffixAscent = 0;
        QRect suffixInk;           // what the suffix covers, antialiasing included
        QFont readingFont;
        QFont suffixFont;
        double readingWidth = 0;
        double readoutX = 0;       // where the reading starts
        double readoutBaseline = 0;
        double travel = 0;         // how far a reading moves as it rolls
        QRect roll;                // what the roll's frames change
        QFont titleFont;           // processor: "CPU"
        double titleBaseline = 0;
        QRect titleInk;            // what "CPU" covers, antialiasing included
        QFont captionFont;
    };
    const Laid& laid() const;
    Placement placement() const;
    double readoutWidth(double size) const;
    // Draws the parts of the face that `dirty` reaches.
    void paintParts(QPainter& painter, const QRect& dirty) const;
    void paintReadout(QPainter& painter, const Laid& laid, const QRect& dirty) const;
    // Copies what the window composed beneath the readout in `region` (of a
    // paint into the window's own picture) into the kept picture.
    void keepBeneath(const QRegion& region);
    // Draws a frame of the running roll straight into the window's picture
    // over the kept picture of what lies beneath the readings, and sends it;
    // answers false, having drawn nothing, where that picture could differ
    // from a composed paint of the window.
    bool drawRollFrameAtOnce();
    void syncCell();
    void syncAccessibility();
    // Tells the frame whether the reading's roll is running.
    void syncFaceFrames();

    ResourceWidgetFace m_face;
    AppNotifications& m_notifications;
    WidgetEnvironment m_environment;
    BatteryCell* m_cell = nullptr;
    QString m_previousReading;
    Animator* m_readingProgress = nullptr;
    bool m_announcedFrames = false;
    bool m_replacingFace = false; // within setFace()
    mutable std::optional<Laid> m_laid;
    // What the window composed beneath the readout at the face's last
    // composed paints.
    KeptBeneath m_beneath;
};

} // namespace pierlane
