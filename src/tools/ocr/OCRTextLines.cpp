/*
 * Builds the recognised text line by line, counting bytes before each append.
 */
#include "tools/ocr/OCRTextLines.h"

namespace pierlane::OCRTextLines {

OCROutcome<QString> join(const QStringList& lines, qint64 textBytes)
{
    QString text;
    qint64 used = 0;
    for (const QString& line : lines) {
        if (line.isEmpty())
            continue;
        const qint64 separator = text.isEmpty() ? 0 : 1;
        const qint64 cost = qint64(line.toUtf8().size()) + separator;
        // Subtracting avoids an overflowing sum; with textBytes 5, ab and cd cost 2 + 3 and just
        // fit.
        if (cost > textBytes - used)
            return OCRError::textTooLarge;
        used += cost;
        if (separator)
            text += QLatin1Char('\n');
        text += line;
    }
    return text;
}

} // namespace pierlane::OCRTextLines
