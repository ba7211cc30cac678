#pragma once

// One day of the habit face: a small box with a check mark for a done day or
// a short dash (fainter for a future day), the day of the month below it and
// an underline under today. Every mark has the same size whatever its flags,
// since the clear box and underline keep their places. It takes no input and
// carries no accessibility text: the day cell around it does.

#include <QColor>
#include <QRectF>

class QPainter;

namespace pierlane {

struct HabitDayMark {
    int day = 1;
    bool complete = false;
    bool today = false;
    bool future = false;

    static constexpr double boxWidth = 12;
    static constexpr double boxHeight = 9;
    static constexpr double spacing = 3;
    static constexpr double numberSize = 10;
    static constexpr double underlineWidth = 8;
    static constexpr double underlineHeight = 1.5;

    // What the mark draws for its flags.
    struct Look {
        QColor boxFill; // transparent when the day is not done
        bool check = false;
        double dashOpacity = 0; // 0 when the check is drawn
        QColor number;
        QColor underline; // transparent unless today

        friend bool operator==(const Look&, const Look&) = default;
    };
    Look look(bool dark) const;

    // The column's height: box, number and underline with their spacing.
    static double height();
    // Draws the mark centred in `rect`.
    void paint(QPainter& painter, const QRectF& rect, bool dark) const;

    friend bool operator==(const HabitDayMark&, const HabitDayMark&) = default;
};

} // namespace pierlane
