#pragma once

// The capture date of a clip as the detail pane shows it: the abbreviated
// month, the day, the hour (with the day-period marker where the locale uses a
// twelve-hour clock) and the minute, no year, in the locale's own order and
// punctuation ("Dec 15, 3:07 PM" in US English).

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace pierlane {

// `locale` is an ICU locale name ("en_US", "de_DE") and `timeZone` an Olson
// name ("Europe/Berlin"); empty: the process's locale and time zone.
QString clipboardManagerCaptureDateText(const QDateTime& date, const QByteArray& locale = {},
                                        const QByteArray& timeZone = {});

// The capture time alone, as a card's meta line shows it: the hour (with the
// day-period marker where the locale uses a twelve-hour clock) and the minute
// ("3:07 PM" in US English), whatever the day.
QString clipboardManagerCaptureTimeText(const QDateTime& date, const QByteArray& locale = {},
                                        const QByteArray& timeZone = {});

} // namespace pierlane
