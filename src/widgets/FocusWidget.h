#pragma once

// The dock face of the focus timer: a tap starts or pauses the session; wide
// faces add a reset control and one that opens the notch's focus tab; a
// context menu offers the same two actions. Everything shown comes from the
// focus service; while a session runs on a live face the face
// redraws once a second.

#include "widgets/kit/WidgetEnvironment.h"

#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QWidget>

class QTimer;

namespace pierlane {

class CircularControl;
class DockStore;
class FocusService;
struct FocusSession;

class FocusWidget : public QWidget {
    Q_OBJECT
public:
    static inline const QString openNotchIdentifier = QStringLiteral("PierLane.Focus.OpenNotch");
    static inline const QString openNotchTitle = QStringLiteral("Open Focus in notch");
    static inline const QString resetTitle = QStringLiteral("Reset focus timer");
    static constexpr double dialWidth = 158;
    static constexpr double wideTimeWidth = 118;
    static constexpr double controlsWidth = 194;

    struct Layout {
        double dialSide = 0; // 0: the small symbol instead
        double timeSize = 19;
        bool secondLine = false;
        bool controls = false;

        friend bool operator==(const Layout&, const Layout&) = default;
    };
    static Layout layout(double width, double metricsHeight);

    // Where each piece of the main button lands, with the fonts it is drawn
    // in (sizes in device-independent pixels). Both lines are one line: a
    // text too long for the room left to it ends in "…". A piece that is not
    // shown has an empty rectangle.
    struct Placement {
        QRectF dial;
        QFont timeFont;
        QRectF time;
        QString timeText; // as drawn
        QFont lineFont;
        QRectF line;
        QString lineText; // as drawn
        QRectF symbol;    // the frame of the small symbol drawn instead of the dial
    };
    static Placement place(const Layout& shape, const QRectF& button, const QFont& base, const QString& time,
                           const QString& line);

    static QString statusWord(const FocusSession& session);
    static QString actionTitle(const FocusSession& session);
    static QString symbol(const FocusSession& session);
    static QColor accent(const FocusSession& session);
    // The second line's text and colour at this width.
    static QString secondLineText(const FocusSession& session, double width);
    static QColor secondLineColour(const FocusSession& session, bool dark);

    // `store`: the companion the notch control opens; `focus`: the timer
    // shown and driven.
    FocusWidget(DockStore& store, FocusService& focus, double metricsHeight, double width, QWidget* parent = nullptr);
    ~FocusWidget() override;

    void setEnvironment(const WidgetEnvironment& environment);
    const WidgetEnvironment& environment() const { return m_environment; }

    // The moment the values are shown for: the sample date in a snapshot.
    QDateTime shownDate() const;
    // The notch control and menu item may act.
    bool canOpenNotch() const;
    bool ticking() const;

    // The actions, as the controls and menu run them.
    void activate();
    void resetSession();
    void openNotch();

    CircularControl* resetControl() const { return m_reset; }
    CircularControl* openNotchControl() const { return m_openNotch; }
    // The accessible value of the main button ("24:59 remaining. In the flow").
    QString accessibleValue() const;
    QRectF mainButtonRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void placeControls();
    void paintDial(QPainter& painter, const QRectF& square, double progress, const QColor& accent,
                   const QString& symbol, bool running) const;

    DockStore& m_store;
    QPointer<FocusService> m_focus;
    double m_metricsHeight;
    double m_width;
    WidgetEnvironment m_environment;
    CircularControl* m_reset = nullptr;
    CircularControl* m_openNotch = nullptr;
    QTimer* m_ticker = nullptr;
};

} // namespace pierlane
