#include "clipboard/ClipboardManagerDateText.h"

#include <QLocale>

#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <memory>

namespace pierlane {

namespace {

// Abbreviated month, day, the locale's preferred hour, minute.
const char16_t* const dateSkeleton = u"MMMdjm";
// The locale's preferred hour, minute.
const char16_t* const timeSkeleton = u"jm";

QString fromIcu(const icu::UnicodeString& text)
{
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

QString formatted(const QDateTime& date, const char16_t* skeleton, const QByteArray& locale,
                  const QByteArray& timeZone)
{
    if (!date.isValid())
        return {};
    // Qt reads the locale from the environment as the rest of the program
    // does; ICU's own default may differ from it.
    const QByteArray name = locale.isEmpty() ? QLocale().name().toUtf8() : locale;
    const icu::Locale where(name.constData());
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(where, status));
    if (U_FAILURE(status) || !generator)
        return QLocale().toString(date, QLocale::ShortFormat);
    const icu::UnicodeString pattern = generator->getBestPattern(icu::UnicodeString(skeleton), status);
    if (U_FAILURE(status))
        return QLocale().toString(date, QLocale::ShortFormat);
    icu::SimpleDateFormat format(pattern, where, status);
    if (U_FAILURE(status))
        return QLocale().toString(date, QLocale::ShortFormat);
    if (timeZone.isEmpty()) {
        format.adoptTimeZone(icu::TimeZone::createDefault());
    } else {
        format.adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(timeZone.constData())));
    }
    icu::UnicodeString text;
    format.format(UDate(date.toMSecsSinceEpoch()), text);
    return fromIcu(text);
}

} // namespace

QString clipboardManagerCaptureDateText(const QDateTime& date, const QByteArray& locale, const QByteArray& timeZone)
{
    return formatted(date, dateSkeleton, locale, timeZone);
}

QString clipboardManagerCaptureTimeText(const QDateTime& date, const QByteArray& locale, const QByteArray& timeZone)
{
    return formatted(date, timeSkeleton, locale, timeZone);
}

} // namespace pierlane
