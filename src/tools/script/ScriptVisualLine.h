#pragma once

// The script reader's one line-breaking routine: the script cut into the
// lines that fit a width at a text size, measured in the font that draws
// them (the system font, semibold, at the reading size). Both reading modes
// wrap with it, so they break lines identically. A hard line break ends a
// line and belongs to the line before it; an empty paragraph is a line of
// its own. Main thread (it lays text out with the application's fonts).

#include "tools/voice/ScriptDocument.h"

#include <QFont>
#include <QString>

#include <memory>
#include <vector>

class QTextLayout;

namespace pierlane {

struct ScriptVisualLine {
    // Index in the list wrap() returned.
    int id = 0;
    // The line's characters without the line breaks at its ends.
    QString text;
    // The line in the wrapped text, in UTF-16 code units, line breaks
    // included.
    ScriptTextRange range;
    // Typographic width in points, trailing spaces included.
    double width = 0;

    // The horizontal offset of `position` (a code-unit offset into the
    // whole wrapped text) inside this line, from its leading edge.
    double offsetOf(qsizetype position) const;

    // The lines of `text` for `width` at `fontSize`; none for an empty text
    // or a width of 1 point or less.
    static std::vector<ScriptVisualLine> wrap(const QString& text, double width, double fontSize);
    // The font that measures and draws the script.
    static QFont font(double fontSize);

    // The laid-out paragraph the line belongs to, where that paragraph
    // starts in the whole text, and the line's index in it.
    std::shared_ptr<const QTextLayout> layout;
    qsizetype paragraphStart = 0;
    int layoutLine = 0;
};

} // namespace pierlane
