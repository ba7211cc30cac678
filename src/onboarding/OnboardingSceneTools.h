#pragma once

// The tour's tools scene: three desk tools drop out of the notch as cards,
// each playing a small demonstration: a scan line over text, lines typing
// beside a caret, a script scrolling with its current line lit. Every frame
// is a function of the scene time alone.

#include <QStringList>
#include <QRectF>
#include <QVector>

class QPainter;

namespace pierlane {

struct OnboardingSymbol;
class OnboardingSymbolPictures;
using OnboardingCanvasParts = QVector<QRectF>;

struct OnboardingToolsScene {
    static QStringList symbols();
    static QStringList labels();

    struct Card {
        double drop = 0;
        double local = 0;
        double offsetY = 0; // upwards is negative
        double scale = 0;
        double opacity = 0;
    };
    struct Frame {
        double glow = 0;
        double dockFade = 0;
        double notchWidth = 0;
        QVector<Card> cards;
        // Capture text: the scan line's offset from the centre, downwards.
        double scanOffset = 0;
        // Quick note: the three lines' widths and the caret's opacity.
        QVector<double> noteWidths;
        double caretOpacity = 0;
        // Script reader: the column's offset from where it is laid out.
        double scriptOffset = 0;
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
