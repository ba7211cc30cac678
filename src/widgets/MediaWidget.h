#pragma once

// The media face of a preview store: a fixed sample track over drawn sample
// artwork, whose one control flips the store's sample playing flag. It
// reaches no media service and changes nothing outside the preview store.

#include "dock/model/WidgetMetrics.h"
#include "widgets/kit/WidgetEnvironment.h"

#include <QString>
#include <QWidget>

class QPainter;

namespace pierlane {

class CircularControl;
class DockStore;

// The drawn sample album artwork: sky, sun and hill.
namespace SampleArtwork {
void paint(QPainter& painter, const QRectF& rect);
} // namespace SampleArtwork

class MediaWidget : public QWidget {
    Q_OBJECT
public:
    static inline const QString helpText =
        QStringLiteral("Sample media widget; playback controls change the preview only");
    static inline const QString sampleTitle = QStringLiteral("Evening light");
    static inline const QString sampleSubtitle = QStringLiteral("Sample track");
    static inline const QString controlLabel = QStringLiteral("Toggle sample playback");
    // The fixed share of the sample progress line that is filled.
    static constexpr double sampleProgress = 0.36;

    struct Layout {
        double spacing = 8;
        double artworkSize = 28;
        double titleSize = 11;
        bool subtitle = false;
        bool progressLine = false;
        double controlSize = 26;

        friend bool operator==(const Layout&, const Layout&) = default;
    };
    static Layout layout(double height, double width);

    MediaWidget(DockStore& store, WidgetMetrics metrics, double width, QWidget* parent = nullptr);

    void setEnvironment(const WidgetEnvironment& environment);
    void setWidgetWidth(double width);
    Layout currentLayout() const { return layout(m_metrics.height, m_width); }
    CircularControl* control() const { return m_control; }
    QRectF artworkRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void place();

    DockStore& m_store;
    WidgetMetrics m_metrics;
    double m_width;
    WidgetEnvironment m_environment;
    CircularControl* m_control = nullptr;
};

} // namespace pierlane
