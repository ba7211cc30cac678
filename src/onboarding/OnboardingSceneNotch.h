#pragma once

// The tour's notch scene: a window and the resting dock settle onto the
// desktop, then the notch springs open into a panel that plays music:
// artwork, a mock track over "Now playing", six bouncing bars and a
// progress row. Every frame is a function of the scene time alone.

#include <QRectF>
#include <QVector>

class QPainter;

namespace pierlane {

struct OnboardingSymbol;
class OnboardingSymbolPictures;
using OnboardingCanvasParts = QVector<QRectF>;

struct OnboardingNotchScene {
    struct Frame {
        double windowFade = 0;
        double windowDrop = 0;
        double dockFade = 0;
        double unfold = 0;
        double reveal = 0;
        double notchWidth = 0;
        double notchHeight = 0;
        double activityScale = 0;
        QVector<double> barHeights;
        double progressFill = 0;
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
