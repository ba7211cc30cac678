#include "clipboard/ClipboardManagerDateText.h"

#include <QLocale>

#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <cstddef>
#include <memory>
#include <vector>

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

// The formats made so far on this thread, by skeleton and locale. Making one
// loads the locale's calendar data and runs the pattern generator, about a
// millisecond each time, and every card of a history list shows a time: a
// list of a hundred clips must not pay that a hundred times. ICU's formats
// are not safe to share between threads, so each thread keeps its own; the
// time zone is set on every call, so a changed zone is followed.
struct CachedFormat {
    const char16_t* skeleton;
    QByteArray locale;
    std::unique_ptr<icu::SimpleDateFormat> format;
};
constexpr std::size_t cachedFormatLimit = 8;
thread_local std::vector<CachedFormat> cachedFormats;

icu::SimpleDateFormat* cachedFormat(const char16_t* skeleton, const QByteArray& name)
{
    for (CachedFormat& cached : cachedFormats) {
        if (cached.skeleton == skeleton && cached.locale == name)
            return cached.format.get();
    }
    const icu::Locale where(name.constData());
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(where, status));
    if (U_FAILURE(status) || !generator)
        return nullptr;
    const icu::UnicodeString pattern = generator->getBestPattern(icu::UnicodeString(skeleton), status);
    if (U_FAILURE(status))
        return nullptr;
    auto format = std::make_unique<icu::SimpleDateFormat>(pattern, where, status);
    if (U_FAILURE(status))
        return nullptr;
    if (cachedFormats.size() >= cachedFormatLimit)
        cachedFormats.erase(cachedFormats.begin());
    cachedFormats.push_back({skeleton, name, std::move(format)});
    return cachedFormats.back().format.get();
}

QString formatted(const QDateTime& date, const char16_t* skeleton, const QByteArray& locale,
                  const QByteArray& timeZone)
{
    if (!date.isValid())
        return {};
    // Qt reads the locale from the environment as the rest of the program
    // does; ICU's own default may differ from it.
    const QByteArray name = locale.isEmpty() ? QLocale().name().toUtf8() : locale;
    icu::SimpleDateFormat* format = cachedFormat(skeleton, name);
    if (!format)
        return QLocale().toString(date, QLocale::ShortFormat);
    if (timeZone.isEmpty()) {
        format->adoptTimeZone(icu::TimeZone::createDefault());
    } else {
        format->adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(timeZone.constData())));
    }
    icu::UnicodeString text;
    format->format(UDate(date.toMSecsSinceEpoch()), text);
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
