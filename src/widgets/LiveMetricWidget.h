#pragma once

// The face of the four system-figure widgets on a live dock: it reads what
// the store's metrics service publishes and draws the resource face from it,
// redrawing only when a figure it shows changed. It starts and stops
// nothing; a stopped service shows its last or absent values.

#include "dock/model/WidgetKind.h"
#include "dock/model/WidgetMetrics.h"
#include "widgets/ResourceWidgetFace.h"
#include "widgets/kit/WidgetEnvironment.h"

#include <QPointer>
#include <QWidget>

#include <optional>
#include <vector>

namespace pierlane {

class AppNotifications;
class SystemMetricsService;

class LiveMetricWidget : public QWidget {
    Q_OBJECT
public:
    // What the service publishes, as the face reads it.
    struct Figures {
        std::optional<double> cpu;
        std::optional<double> memory;
        std::optional<double> battery;
        bool charging = false;
        std::optional<double> storageUsed;
        std::optional<double> storageTotal;
        std::vector<double> history;
        friend bool operator==(const Figures&, const Figures&) = default;
    };
    static Figures figures(const SystemMetricsService& service);

    // The face for `kind` from published figures: the kind's figure and its
    // maximum (the storage capacity once known, else 100), passed on as they
    // are, absent ones included.
    static ResourceWidgetFace face(WidgetKind kind, const WidgetMetrics& metrics, const Figures& figures);

    // A battery face's cell hears the charger notices on `notifications`.
    LiveMetricWidget(SystemMetricsService& service, WidgetKind kind, const WidgetMetrics& metrics,
                     AppNotifications& notifications, QWidget* parent = nullptr);

    WidgetKind kind() const { return m_kind; }
    ResourceWidgetFaceView* faceView() const { return m_view; }
    void setEnvironment(const WidgetEnvironment& environment);

    // Reads the service again; the face is rebuilt only when it changed.
    void refresh();
    // Shows published figures; answers whether the face changed (and so
    // redraws).
    bool showFigures(const Figures& figures);
    // How many times the face was rebuilt with a new figure.
    int redraws() const { return m_redraws; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<SystemMetricsService> m_service;
    WidgetKind m_kind;
    WidgetMetrics m_metrics;
    ResourceWidgetFaceView* m_view = nullptr;
    int m_redraws = 0;
};

} // namespace pierlane
