#pragma once

// Two developer modes that look at the dock's glass surface outside the
// running dock.
//
// "--glass-probe" opens a window painted with four bands of known colours and
// lays four glass panels over it, one per glass treatment, each labelled, so
// the treatments can be compared by eye over the same background. X11 without
// a compositor blurs nothing behind a window, so the panels are child widgets
// of the probe window: each blurs the window's own bands beneath it (the
// treatment's blur radius, else the frosted default) and the treatment's
// surface draws its look over that.
//
// "--glass-diagnostics" builds the dock's own panel content offscreen (the dock
// view in a hosting view on a glass surface in a panel that is never shown),
// walks the widget tree under the panel and prints what the surface really did
// as one JSON line. Widgets have no layers here: a widget's "layer" is its own
// painted area, opaque when it paints every pixel (Qt::WA_OpaquePaintEvent),
// its background colour the palette colour it fills itself with
// (autoFillBackground), none otherwise.

#include "dock/model/DockConfiguration.h"

#include <QByteArray>
#include <QJsonObject>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QPainter;

namespace pierlane {

class AppNotifications;
class DockStore;
class WindowCompositing;

// The probe window's content: four vertical bands, red, green, blue and white,
// each a quarter of the width, over the whole height.
class ProbeColours : public QWidget {
    Q_OBJECT

public:
    static inline const QColor red = QColor(255, 59, 48);
    static inline const QColor green = QColor(52, 199, 89);
    static inline const QColor blue = QColor(0, 122, 255);
    static inline const QColor white = QColor(255, 255, 255);

    explicit ProbeColours(QWidget* parent = nullptr);

    // Paints the bands of a view of `size` (the whole of it).
    static void paintBands(QPainter& painter, QSizeF size);

protected:
    void paintEvent(QPaintEvent* event) override;
};

namespace GlassProbe {

inline const QString windowTitle = QStringLiteral("Glass optical probe");
constexpr QSize windowSize{840, 420};
constexpr QSize panelSize{780, 78};
constexpr QSize diagnosticsPanelSize{600, 64};
// The blur behind a frosted treatment that names no radius, in points.
constexpr double frostedBlurRadius = 20;

// The labels of the four treatments, bottom to top.
QStringList labels();
// The configuration of treatment `index` (0...3).
DockConfiguration configuration(int index);
// The probe window's content rectangle on screen: the visible area's origin
// plus (100, 180), or (100, 180) without a screen.
QRect windowRect(std::optional<QRect> visibleArea);
// Panel `index` in the window's content: 30 points in from the left, the
// bottom 20 + 98 * index points above the window's bottom.
QRect panelRect(int index, QSize contentSize = windowSize);
// The blur radius panel `index` blurs the bands with (0: none).
double blurRadius(int index);

// The probe window with its four panels, not shown yet. The panels' surfaces
// hear the panel notices on `notifications`.
std::unique_ptr<QWidget> makeWindow(AppNotifications& notifications);
// Shows the probe and runs the event loop until the window is closed or the
// process is asked to end; answers the loop's exit status. Needs a
// QApplication.
int run(AppNotifications& notifications);

// One finding of the layer walk: "<class> opaque=<flag> bg=<alpha>
// frame=(x, y, width, height)".
QString finding(const QWidget& widget);
// The findings of `widget` and the widgets under it down to depth 6, parents
// before their children, children in stacking order; a widget is listed when
// it is opaque or fills a background with some alpha.
QStringList layerFindings(const QWidget* widget, int depth);
// A number as the findings write it: "0.0", "600.0", "0.15".
QString decimalText(double value);

// The twelve readings of the diagnostics over a mounted surface.
struct Readings {
    bool variantApplied = false;
    bool windowBlurApplied = false;
    bool washOverrideApplied = false;
    const QWidget* hosting = nullptr;
    const QWidget* panel = nullptr;
};
QJsonObject report(const Readings& readings);

struct Output {
    // Writes the line; answers whether all of it was written.
    std::function<bool(const QByteArray& line)> write;
    std::function<void(const QString& line)> complain;
};
Output standardOutput();

// The diagnostics over a preview store: prints the report line and answers
// 0, or says on the complaint stream why nothing was printed and answers 1.
// `compositing` is the session's (none: an in-memory one). Needs a
// QApplication; starts no event loop.
int diagnostics(AppNotifications& notifications, WindowCompositing* compositing, const Output& output);

} // namespace GlassProbe

} // namespace pierlane
