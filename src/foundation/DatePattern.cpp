#include "foundation/DatePattern.h"

#include <QDate>
#include <QList>

namespace pierlane::DatePattern {

namespace {

enum class Kind { weekday, month, day, year, literal };

struct Token {
    Kind kind;
    QString text;
};

// The pattern split into its fields and the literal text between them (a
// quoted part stays one literal, quotes included).
QList<Token> tokens(const QString& pattern)
{
    QList<Token> list;
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern.at(i);
        if (c == u'd' || c == u'M' || c == u'y') {
            qsizetype end = i;
            while (end < pattern.size() && pattern.at(end) == c)
                ++end;
            const qsizetype run = end - i;
            const Kind kind = c == u'y' ? Kind::year : c == u'M' ? Kind::month : run >= 3 ? Kind::weekday : Kind::day;
            list.append({kind, pattern.mid(i, run)});
            i = end;
            continue;
        }
        qsizetype end = i;
        while (end < pattern.size() && pattern.at(end) != u'd' && pattern.at(end) != u'M' && pattern.at(end) != u'y') {
            if (pattern.at(end) == u'\'') {
                const qsizetype close = pattern.indexOf(u'\'', end + 1);
                end = close < 0 ? pattern.size() : close + 1;
            } else {
                ++end;
            }
        }
        if (!list.isEmpty() && list.last().kind == Kind::literal)
            list.last().text += pattern.mid(i, end - i);
        else
            list.append({Kind::literal, pattern.mid(i, end - i)});
        i = end;
    }
    return list;
}

bool wanted(Kind kind, const Fields& fields)
{
    switch (kind) {
    case Kind::weekday:
        return fields.weekday != Fields::Name::none;
    case Kind::month:
        return fields.month != Fields::Name::none;
    case Kind::day:
        return fields.day;
    case Kind::year:
        return fields.year;
    case Kind::literal:
        return true;
    }
    return true;
}

} // namespace

QString pattern(const QLocale& locale, const Fields& fields)
{
    return pattern(locale.dateFormat(QLocale::LongFormat), fields);
}

QString pattern(const QString& longPattern, const Fields& fields)
{
    QList<Token> list = tokens(longPattern);
    // Each field left out takes the text that joins it to what follows, or,
    // as the last field, the separator before it. What a field before it
    // carries as its own mark stays: the period of a German day ("30."), the
    // unit of a Japanese one ("30日"); a comma or a blank is a separator.
    for (qsizetype i = 0; i < list.size();) {
        if (wanted(list.at(i).kind, fields)) {
            ++i;
            continue;
        }
        bool fieldAfter = false;
        for (qsizetype j = i + 1; j < list.size(); ++j)
            fieldAfter = fieldAfter || list.at(j).kind != Kind::literal;
        if (fieldAfter && i + 1 < list.size() && list.at(i + 1).kind == Kind::literal) {
            list.removeAt(i + 1);
        } else if (!fieldAfter && i > 0 && list.at(i - 1).kind == Kind::literal) {
            QString& before = list[i - 1].text;
            qsizetype mark = 0;
            while (mark < before.size() && (before.at(mark).isLetter() || before.at(mark) == u'.'))
                ++mark;
            before.truncate(mark);
        }
        list.removeAt(i);
    }
    QString result;
    for (const Token& token : list) {
        // A month the locale writes as a number stays a number.
        const bool named = token.text.size() >= 3;
        if (token.kind == Kind::weekday)
            result += fields.weekday == Fields::Name::full ? QStringLiteral("dddd") : QStringLiteral("ddd");
        else if (token.kind == Kind::month && named)
            result += fields.month == Fields::Name::full ? QStringLiteral("MMMM") : QStringLiteral("MMM");
        else
            result += token.text;
    }
    return result.trimmed();
}

QString text(const QDate& date, const QLocale& locale, const Fields& fields)
{
    return locale.toString(date, pattern(locale, fields));
}

} // namespace pierlane::DatePattern
