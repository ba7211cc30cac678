/*
 * Breaks a script into visual lines with Qt's text layout and maps text positions to horizontal
 * offsets inside them. wrap() splits the text at hard breaks, lays out each paragraph by itself
 * and turns its layout lines into ScriptVisualLine values. Those share the paragraph's layout,
 * which offsetOf() asks later, so positions must be converted between the whole text and the
 * paragraph.
 */
#include "tools/script/ScriptVisualLine.h"

#include <QGuiApplication>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>

namespace pierlane {

namespace {

bool isLineBreak(QChar c)
{
    switch (c.unicode()) {
    case 0x000A: case 0x000B: case 0x000C: case 0x000D: case 0x0085: case 0x2028: case 0x2029:
        return true;
    default:
        return false;
    }
}

// The length of the line break starting at `i` (a carriage return followed
// by a line feed is one break), 0 when there is none.
qsizetype breakLength(const QString& text, qsizetype i)
{
    if (i >= text.size() || !isLineBreak(text.at(i)))
        return 0;
    if (text.at(i) == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
        return 2;
    return 1;
}

QString trimmedOfLineBreaks(const QString& text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && isLineBreak(text.at(from)))
        ++from;
    while (to > from && isLineBreak(text.at(to - 1)))
        --to;
    // Hands back the same string when there is nothing to trim.
    return from == 0 && to == text.size() ? text : text.mid(from, to - from);
}

} // namespace

QFont ScriptVisualLine::font(double fontSize)
{
    QFont font = QGuiApplication::font();
    // A pixel size has to be above zero, so a tiny or negative size becomes 1.
    font.setPixelSize(std::max(1, qRound(fontSize)));
    font.setWeight(QFont::DemiBold);
    return font;
}

// The ranges run on without gaps. "ab\n\ncd" at an ample width gives {0,3}, {3,1} and {4,2}: the
// second line holds only its break. A break at the very end of the text adds no further empty
// line.
std::vector<ScriptVisualLine> ScriptVisualLine::wrap(const QString& text, double width, double fontSize)
{
    std::vector<ScriptVisualLine> lines;
    if (width <= 1 || text.isEmpty())
        return lines;
    const QFont drawing = font(fontSize);
    QTextOption option;
    // A word wider than the line is split inside rather than running past the width.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setUseDesignMetrics(true);
    const qsizetype length = text.size();
    qsizetype start = 0;
    while (start < length) {
        qsizetype end = start;
        while (end < length && !isLineBreak(text.at(end)))
            ++end;
        const qsizetype breakSize = breakLength(text, end);
        auto layout = std::make_shared<QTextLayout>(text.mid(start, end - start), drawing);
        layout->setTextOption(option);
        // Keeps the layout data after endLayout(), since offsetOf() reads cursor positions from
        // it.
        layout->setCacheEnabled(true);
        layout->beginLayout();
        std::vector<ScriptVisualLine> paragraph;
        for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
            // The width must be set before the line is measured and before the next one is
            // created, as it decides how much text the line takes.
            line.setLineWidth(width);
            ScriptVisualLine visual;
            visual.range = {start + line.textStart(), std::max(line.textLength(), 1)};
            visual.width = line.horizontalAdvance();
            visual.paragraphStart = start;
            visual.layoutLine = line.lineNumber();
            paragraph.push_back(std::move(visual));
        }
        layout->endLayout();
        if (paragraph.empty()) {
            // An empty paragraph: a line of its own holding only its break.
            ScriptVisualLine visual;
            visual.range = {start, 0};
            visual.paragraphStart = start;
            paragraph.push_back(std::move(visual));
        }
        // The break belongs to the paragraph's last line.
        ScriptVisualLine& last = paragraph.back();
        // Counted from the paragraph's end, so a carriage return with line feed adds 2 and a last
        // paragraph without a break adds 0.
        last.range.length = end + breakSize - last.range.location;
        for (ScriptVisualLine& visual : paragraph) {
            visual.id = int(lines.size());
            visual.text = trimmedOfLineBreaks(text.mid(visual.range.location, visual.range.length));
            // Shared ownership keeps the layout alive as long as one of its lines exists.
            visual.layout = layout;
            lines.push_back(std::move(visual));
        }
        start = end + breakSize;
    }
    return lines;
}

double ScriptVisualLine::offsetOf(qsizetype position) const
{
    if (!layout || layoutLine >= layout->lineCount())
        return 0;
    const QTextLine line = layout->lineAt(layoutLine);
    // A position before the line gives its start, and one past it, such as on its break, gives its
    // end.
    const qsizetype inParagraph = std::clamp<qsizetype>(position - paragraphStart, line.textStart(),
                                                        line.textStart() + line.textLength());
    return line.cursorToX(int(inParagraph));
}

} // namespace pierlane
