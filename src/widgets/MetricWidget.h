#pragma once

// The faces drawn from fixed data rather than a running service: the
// activity ring of the store's completed tasks (out of 5), the two
// demonstration widgets (revenue, visitors), and the processor, memory and
// battery widgets of a preview dock, which show the resource face with
// sample figures.

#include "dock/model/WidgetKind.h"
#include "dock/model/WidgetMetrics.h"
#include "widgets/ResourceWidgetFace.h"
#include "widgets/kit/WidgetEnvironment.h"

#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

namespace pierlane {

class AppNotifications;
class MetricRing;
class Readout;

class MetricWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr double compactHeight = 70;
    static constexpr int activityMaximum = 5;
    static constexpr double activitySpacing = 10;
    static constexpr double activityTextsWidth = 115;
    static constexpr double demoSpacing = 12;
    static constexpr double trendWidth = 48;
    static constexpr double trendHeight = 18;
    static constexpr double trendSpacing = 7;
    static constexpr double trendLineWidth = 1.2;

    // The sample series, oldest first.
    static const std::vector<double>& sampleHistory();
    static const std::vector<double>& trendLine();
    // The sample figure of battery, cpu and memory.
    static std::optional<double> sampleValue(WidgetKind kind);

    struct Demo {
        QString figure;
        QString caption;
        QString change;
        friend bool operator==(const Demo&, const Demo&) = default;
    };
    static std::optional<Demo> demo(WidgetKind kind);

    // What the face is made of for a kind, size and progress.
    struct Layout {
        enum class Shape { empty, resource, activity, demo };
        Shape shape = Shape::empty;
        std::optional<ResourceWidgetFace> resource;
        // Activity.
        double ringDiameter = 0;
        int ringValue = 0;
        QString ringText;
        bool activityTexts = false; // "of 5" over "Today"
        // Revenue and visitors.
        std::optional<Demo> demo;
        double readoutSize = 0;
        bool trend = false; // the change over the trend line
        friend bool operator==(const Layout&, const Layout&) = default;
    };
    static Layout layout(WidgetKind kind, const WidgetMetrics& metrics, int progress);

    // A battery face's cell hears the charger notices on `notifications`.
    MetricWidget(WidgetKind kind, const WidgetMetrics& metrics, int progress, AppNotifications& notifications,
                 QWidget* parent = nullptr);

    WidgetKind kind() const { return m_kind; }
    const WidgetMetrics& metrics() const { return m_metrics; }
    int progress() const { return m_progress; }
    // The activity ring follows the store's completed tasks.
    void setProgress(int progress);
    const Layout& currentLayout() const { return m_layout; }

    void setEnvironment(const WidgetEnvironment& environment);
    const WidgetEnvironment& environment() const { return m_environment; }

    // The pieces (absent for the other shapes).
    ResourceWidgetFaceView* resourceView() const { return m_resource; }
    MetricRing* ring() const { return m_ring; }
    Readout* readout() const { return m_readout; }
    // Where the change text and the trend line sit (empty without them).
    QRectF trendRect() const;
    QRectF activityTextsRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void place();
    double activityTextsWidthNeeded() const;
    double changeHeight() const;

    WidgetKind m_kind;
    WidgetMetrics m_metrics;
    int m_progress;
    AppNotifications& m_notifications;
    Layout m_layout;
    WidgetEnvironment m_environment;
    ResourceWidgetFaceView* m_resource = nullptr;
    MetricRing* m_ring = nullptr;
    Readout* m_readout = nullptr;
};

} // namespace pierlane
