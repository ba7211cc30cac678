#pragma once

// The web search face: a magnifying glass, the dock's search field bound to
// the store's search text (plain placeholder text while drawn as a still
// picture) and a round go button. Return and the button run the same search.

#include "dock/model/WidgetMetrics.h"
#include "widgets/kit/WidgetEnvironment.h"

#include <QString>
#include <QPointer>
#include <QWidget>

class QHBoxLayout;
class QLabel;

namespace pierlane {

class AppNotifications;
class CircularControl;
class DockSearchField;
class DockStore;
class WebSearchService;

class SearchWidget : public QWidget {
    Q_OBJECT
public:
    static inline const QString goLabel = QStringLiteral("Search in default browser");

    // Searches with `webSearch` (the utility services'; nothing without one);
    // its field hears the Space transitions on `notifications`.
    SearchWidget(DockStore& store, WebSearchService* webSearch, AppNotifications& notifications,
                 const WidgetMetrics& metrics, const WidgetEnvironment& environment, QWidget* parent = nullptr);

    // 26 below 70 points high, else 30.
    static double goDiameter(double metricsHeight);

    void setEnvironment(const WidgetEnvironment& environment);
    const WidgetEnvironment& environment() const { return m_environment; }

    // The editable field; none while drawn as a still picture.
    DockSearchField* field() const { return m_field; }
    // The still picture's "Search web…" text; none while live.
    QLabel* placeholder() const { return m_placeholder; }
    CircularControl* goButton() const { return m_go; }

private:
    void buildQuery();

    DockStore& m_store;
    QPointer<WebSearchService> m_webSearch;
    AppNotifications& m_notifications;
    WidgetMetrics m_metrics;
    WidgetEnvironment m_environment;
    QHBoxLayout* m_layout = nullptr;
    QWidget* m_glass = nullptr;
    DockSearchField* m_field = nullptr;
    QLabel* m_placeholder = nullptr;
    CircularControl* m_go = nullptr;
};

} // namespace pierlane
