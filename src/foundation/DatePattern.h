#pragma once

// Dates shown with only some of their fields (the dock clock's "Wed, Dec 30",
// a habit's "Dec 30, 2026", a month's title), each in the locale's own order
// and punctuation. Qt has no pattern for a chosen set of fields, so the
// locale's long date pattern is the model: the fields not asked for go with
// the separator that joins them to the rest, and the weekday and month names
// are abbreviated where asked.

#include <QLocale>
#include <QString>

namespace pierlane::DatePattern {

struct Fields {
    enum class Name { none, abbreviated, full };
    Name weekday = Name::none;
    Name month = Name::none;
    bool day = false;
    bool year = false;
};

// The pattern of `locale`'s long date with only `fields` in it.
QString pattern(const QLocale& locale, const Fields& fields);
// The same from a long date pattern in QLocale's notation.
QString pattern(const QString& longPattern, const Fields& fields);

// `date` written with that pattern.
QString text(const QDate& date, const QLocale& locale, const Fields& fields);

} // namespace pierlane::DatePattern
