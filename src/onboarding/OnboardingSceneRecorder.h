#pragma once

// The tour's recorder scene: the notch widens into a recording pill with a
// pulsing dot, a running counter and a stop square; the pill closes; the
// clip drops in as a preview card with a scrubber and the view zooms into
// its content. Every frame is a function of the scene time alone.

#include <QString>
#include <QRectF>
#include <QVector>

class QPainter;

namespace pierlane {

struct OnboardingSymbol;
class OnboardingSymbolPictures;
using OnboardingCanvasParts = QVector<QRectF>;

struct OnboardingRecordScene {
    struct Frame {
        double windowFade = 0;
        double open = 0;
        double close = 0;
        double pill = 0;
        double pillFade = 0;
        int seconds = 0;
        double pulse = 0;
        double clip = 0;
        double playhead = 0;
        double zoom = 1;
        bool windowShown = false;
        double windowOpacity = 0;
        double notchWidth = 0;
        double notchHeight = 0;
        bool clipShown = false;
        double clipScale = 0;
        double clipOpacity = 0;
        double scrubberFill = 0;
        QString counter;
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
