/*
 * Measures and cuts script text by grapheme clusters and bounds runs of combining marks. count(),
 * prefix() and limit() rest on cutAfter(), which walks cluster boundaries from the start, while
 * streamSafe() is a separate pass over code points. The functions keep no state. Positions and
 * lengths are in UTF-16 code units, limits and counts of characters in clusters, and the two must
 * not be mixed.
 */
#include "tools/script/ScriptTextLimit.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <limits>

namespace pierlane::ScriptTextLimit {

namespace {

// The code-unit length of the first `limit` clusters of `text`, and how many
// clusters that is (fewer when the text is shorter).
struct Cut {
    qsizetype length = 0;
    int clusters = 0;
};

Cut cutAfter(const QString& text, int limit)
{
    if (limit <= 0 || text.isEmpty())
        return {};
    // Each cluster takes at least one code unit.
    if (text.size() <= limit) {
        // The whole text fits, so its full length is returned and only the clusters are left to
        // count.
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
        int clusters = 0;
        while (finder.toNextBoundary() > 0)
            ++clusters;
        return {text.size(), clusters};
    }
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    Cut cut;
    qsizetype boundary = 0;
    // The limit is tested first, so no boundary past it is searched for. At the end of the text
    // the finder returns -1, which ends the loop.
    while (cut.clusters < limit && (boundary = finder.toNextBoundary()) > 0) {
        cut.length = boundary;
        ++cut.clusters;
    }
    return cut;
}

bool isMark(char32_t codePoint)
{
    switch (QChar::category(codePoint)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
        return true;
    default:
        // Also takes in code points of another category that still carry a nonzero combining
        // class.
        return QChar::combiningClass(codePoint) != 0;
    }
}

} // namespace

// Copies the text in pieces around each mark left out. With 32 marks after one letter, the 31st
// and 32nd are dropped and droppedMarks is 2; the next code point that is no mark starts the count
// again.
StreamSafe streamSafe(const QString& text)
{
    // Most text has no long run: it comes back without a copy.
    StreamSafe result;
    int run = 0;
    qsizetype kept = 0; // code units of `text` already in result.text
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size;) {
        char32_t codePoint = text.at(i).unicode();
        qsizetype units = 1;
        // A surrogate pair is judged as one code point and dropped or kept whole. A lone surrogate
        // is taken as it stands.
        if (QChar::isHighSurrogate(codePoint) && i + 1 < size && text.at(i + 1).isLowSurrogate()) {
            codePoint = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            units = 2;
        }
        if (!isMark(codePoint)) {
            run = 0;
        } else if (++run > marksInARow) {
            if (result.droppedMarks == 0)
                result.text.reserve(size);
            result.text += QStringView(text).mid(kept, i - kept);
            kept = i + units;
            ++result.droppedMarks;
        }
        i += units;
    }
    if (result.droppedMarks == 0)
        result.text = text;
    else
        result.text += QStringView(text).mid(kept);
    return result;
}

int count(const QString& text, int stopAt)
{
    return cutAfter(text, stopAt).clusters;
}

QString prefix(const QString& text, int limit)
{
    const Cut cut = cutAfter(text, limit);
    return cut.length == text.size() ? text : text.left(cut.length);
}

LimitedEdit limit(const Edit& edit, int limit)
{
    // Both ends are clamped into the text, so a range that reaches outside it can't cut at an
    // invalid place.
    const qsizetype start = std::clamp<qsizetype>(edit.insertedAt, 0, edit.text.size());
    const qsizetype end = std::clamp<qsizetype>(start + edit.insertedLength, start, edit.text.size());
    // Counting to one past the limit is enough to tell whether the text is too long.
    if (count(edit.text, limit + 1) <= limit)
        return {edit.text, 0};
    const QString before = edit.text.left(start);
    const QString inserted = edit.text.mid(start, end - start);
    const QString after = edit.text.mid(end);
    const int around = count(before, limit + 1) + count(after, limit + 1);
    const int insertedCount = count(inserted, std::numeric_limits<int>::max());
    if (around > limit)
        return {prefix(edit.text, limit), insertedCount};
    // With a limit of 10, 4 characters before, 3 after and 5 inserted, the room is 3, so the first
    // 3 inserted characters stay and 2 are reported as dropped.
    const int room = limit - around;
    return {before + prefix(inserted, room) + after, insertedCount - std::min(room, insertedCount)};
}

} // namespace pierlane::ScriptTextLimit
