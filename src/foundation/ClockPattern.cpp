#include "foundation/ClockPattern.h"

#include <algorithm>
#include <vector>

namespace pierlane::ClockPattern {

namespace {

// One piece of a date-time pattern: a run of one field letter ("HH", "ss"),
// a quoted literal ("'h'", with its quotes) or one literal character.
struct Piece {
    QString text;
    QChar field; // the field letter, or null for a literal
};

std::vector<Piece> split(const QString& pattern)
{
    std::vector<Piece> pieces;
    qsizetype i = 0;
    while (i < pattern.size()) {
        const QChar c = pattern.at(i);
        if (c == u'\'') {
            // To the closing quote; "''" inside stands for one quote.
            qsizetype end = i + 1;
            while (end < pattern.size()) {
                if (pattern.at(end) == u'\'') {
                    if (end + 1 < pattern.size() && pattern.at(end + 1) == u'\'') {
                        end += 2;
                        continue;
                    }
                    break;
                }
                ++end;
            }
            const qsizetype stop = std::min(end + 1, pattern.size());
            pieces.push_back({pattern.mid(i, stop - i), QChar()});
            i = stop;
        } else if (c.isLetter() && c.unicode() < 128) {
            qsizetype end = i + 1;
            while (end < pattern.size() && pattern.at(end) == c)
                ++end;
            pieces.push_back({pattern.mid(i, end - i), c});
            i = end;
        } else {
            pieces.push_back({QString(c), QChar()});
            ++i;
        }
    }
    return pieces;
}

bool isLiteral(const Piece& piece) { return piece.field.isNull(); }

// Whether a run of literals says something in words (a unit such as "min"
// or "秒") rather than only separating fields (":", ".", " ").
bool hasWords(const std::vector<Piece>& pieces, size_t from, size_t to)
{
    for (size_t i = from; i < to; ++i) {
        for (const QChar c : pieces[i].text) {
            if (c.isLetter())
                return true;
        }
    }
    return false;
}

bool isBlank(const Piece& piece)
{
    for (const QChar c : piece.text) {
        if (!c.isSpace() && c != u'\'')
            return false;
    }
    return true;
}

} // namespace

QString withoutSeconds(const QString& pattern)
{
    std::vector<Piece> pieces = split(pattern);
    size_t seconds = pieces.size();
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (pieces[i].field == u's') {
            seconds = i;
            break;
        }
    }
    if (seconds == pieces.size())
        return pattern;

    // The seconds field, and a fraction of a second right behind it (".zzz").
    size_t fieldEnd = seconds + 1;
    {
        size_t look = fieldEnd;
        while (look < pieces.size() && isLiteral(pieces[look]) && !hasWords(pieces, look, look + 1))
            ++look;
        if (look < pieces.size() && pieces[look].field == u'z')
            fieldEnd = look + 1;
    }
    // The literals before it, back to the field in front, and after it, up
    // to the next field or the end.
    size_t before = seconds;
    while (before > 0 && isLiteral(pieces[before - 1]))
        --before;
    size_t after = fieldEnd;
    while (after < pieces.size() && isLiteral(pieces[after]))
        ++after;

    size_t removeFrom = seconds;
    size_t removeTo = fieldEnd;
    if (before > 0 && !hasWords(pieces, before, seconds)) {
        // "HH:mm:ss": the separator in front belongs to the seconds.
        removeFrom = before;
    } else if (before > 0) {
        // "H 'h' mm 'min' ss 's'": each field carries its unit behind it, so
        // the seconds take theirs, and the blank in front of them.
        while (removeFrom > before && isBlank(pieces[removeFrom - 1]))
            --removeFrom;
        size_t unit = fieldEnd;
        while (unit < after && isBlank(pieces[unit]))
            ++unit;
        if (unit < after) {
            while (unit < after && !isBlank(pieces[unit]))
                ++unit;
            removeTo = unit;
        }
    } else {
        // The seconds lead: the separator after them goes with them.
        removeTo = after < pieces.size() ? after : fieldEnd;
    }

    QString result;
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (i < removeFrom || i >= removeTo)
            result += pieces[i].text;
    }
    return result.trimmed();
}

QString hourMinute(const QLocale& locale) { return withoutSeconds(locale.timeFormat(QLocale::ShortFormat)); }

QString hourMinuteText(const QTime& time, const QLocale& locale) { return locale.toString(time, hourMinute(locale)); }

} // namespace pierlane::ClockPattern
