#pragma once

// The tour's dock scene: a window rests on the desktop, a dock rises from
// the bottom edge, six app icons pop in, a pointer sweeps across them and
// they magnify under it, and a widget slides out of the dock's end. Every
// frame is a function of the scene time alone.

#include <QColor>
#include <QString>
#include <QRectF>
#include <QVector>

class QPainter;

namespace pierlane {

struct OnboardingSymbol;
class OnboardingSymbolPictures;
using OnboardingCanvasParts = QVector<QRectF>;

struct OnboardingDockScene {
    struct App {
        QString symbol;
        QColor color;
    };
    static const QVector<App>& apps();

    // The scene's values at time t.
    struct Frame {
        double windowFade = 0;
        double rise = 0;
        double sweep = 0;
        double pointerX = 0;
        double ramp = 0;
        double widget = 0;
        double dockOffset = 0;  // downwards, from the bottom edge
        double dockOpacity = 0;
        double pointerOpacity = 0;
        bool widgetShown = false;
        double widgetWidth = 0;
        QVector<double> iconScale; // pop x magnify, per app
    };
    static Frame frame(double t);

    // `parts`: what of the canvas is drawn again (all of it when empty).
    static void paint(QPainter& painter, OnboardingSymbolPictures& symbols, double t,
                      const OnboardingCanvasParts& parts = {});
    // Every symbol the scene draws, at any time.
    static QVector<OnboardingSymbol> drawnSymbols();
    // The parts of the canvas (in design points) where the frame at `to`
    // may differ from the frame at `from`: the bounds, at both times, of
    // each element whose drawing differs between them.
    static QVector<QRectF> changes(double from, double to);
};

} // namespace pierlane
