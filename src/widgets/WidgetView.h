#pragma once

// The common frame of one dock widget. Until every face is drawn, the frame
// shows the kind's symbol and title on a rounded plate at the widget's size.

#include "dock/model/DockConfiguration.h"

#include <QColor>
#include <QWidget>

#include <optional>

namespace pierlane {

class DockStore;

class WidgetView : public QWidget {
    Q_OBJECT
public:
    // `width` is the width the face is laid out at; `previewHeight`, when
    // given, the widget's height (else it follows the dock's configuration).
    WidgetView(DockStore& store, const DockWidget& widget, double width,
               std::optional<double> previewHeight = std::nullopt, std::optional<QColor> ambientTint = std::nullopt,
               QWidget* parent = nullptr);

    const DockWidget& widget() const { return m_widget; }
    // The configuration the frame draws from, in place of the store's
    // displayed one (a preview of another profile).
    void setContentConfiguration(const std::optional<DockConfiguration>& configuration);
    // Whether the face is live (animates and polls) or a still picture.
    void setLive(bool live) { m_live = live; }
    bool live() const { return m_live; }

    // The widget's height in points.
    double widgetHeight() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DockConfiguration configuration() const;

    DockStore& m_store;
    DockWidget m_widget;
    double m_width;
    std::optional<double> m_previewHeight;
    std::optional<QColor> m_ambientTint;
    std::optional<DockConfiguration> m_contentConfiguration;
    bool m_live = true;
};

} // namespace pierlane
