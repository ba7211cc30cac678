#pragma once

// Times of day shown as hours and minutes. The locale's short time format is
// the model (its 12- or 24-hour cycle, its order and its separators), but
// some locales, the C locale among them, put the seconds in it too: those go,
// with the separator or unit that belongs to them.

#include <QLocale>
#include <QString>
#include <QTime>

namespace pierlane::ClockPattern {

// The pattern without its seconds field (and any fraction of a second after
// it). A pattern without seconds comes back unchanged.
QString withoutSeconds(const QString& pattern);

// The locale's short time pattern without its seconds.
QString hourMinute(const QLocale& locale);

// The time as hours and minutes in the locale's form.
QString hourMinuteText(const QTime& time, const QLocale& locale = QLocale());

} // namespace pierlane::ClockPattern
