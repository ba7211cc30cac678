#pragma once

// The file search face: a small field whose text is the productivity
// service's file query (shared by every such face), and an arrow button;
// Return or the arrow runs the service's file search. While the field has
// keyboard focus the face holds the dock open under an identifier of its
// own; a Space transition drops the focus, and the face releases its hold
// when it goes away.

#include "widgets/kit/WidgetEnvironment.h"

#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <functional>

class QLineEdit;

namespace pierlane {

class AppNotifications;
class CircularControl;
class ProductivityService;

class FileSearchWidget : public QWidget {
    Q_OBJECT
public:
    using Hold = std::function<void(const QUuid& interaction, bool active)>;

    static constexpr double rowSpacing = 10;
    static constexpr double symbolSize = 15;
    // The arrow button: 26 points below a face height of 70, else 30.
    static double arrowSize(double height);

    // `snapshot` draws the placeholder as plain text with no field. A
    // desktop switch, heard on `notifications`, takes the focus away.
    FileSearchWidget(ProductivityService& tools, AppNotifications& notifications, double width, double height,
                     bool snapshot, Hold hold, QWidget* parent = nullptr);
    ~FileSearchWidget() override;

    void setEnvironment(const WidgetEnvironment& environment);

    const QUuid& interaction() const { return m_interaction; }
    bool focused() const { return m_focused; }
    // None in a snapshot.
    QLineEdit* field() const { return m_field; }
    CircularControl* arrowControl() const { return m_arrow; }

    // Runs the search for the current text (Return and the arrow).
    void submit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void setFocused(bool focused);
    void placeChildren();

    QPointer<ProductivityService> m_tools;
    double m_width;
    double m_height;
    bool m_snapshot;
    Hold m_hold;
    QUuid m_interaction;
    bool m_focused = false;
    WidgetEnvironment m_environment;
    QLineEdit* m_field = nullptr;
    CircularControl* m_arrow = nullptr;
};

} // namespace pierlane
