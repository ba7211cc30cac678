// Calendar event texts: whatever an event's location, notes and address
// hold, finding its link never crashes, a meeting link is always a web
// address on a meeting host, and every link found has a host.

#include "FuzzSupport.h"

#include "notch/NotchCompanionAgenda.h"

using namespace pierlane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(fuzz::inputBytes(data, size));
    const QStringList parts = text.split(QChar(0x1F));
    CalendarEventSnapshot event;
    event.identifier = parts.value(0);
    event.title = parts.value(1);
    event.location = parts.value(2);
    event.notes = parts.value(3);
    if (parts.size() > 4)
        event.url = QUrl(parts.value(4));
    event.startDate = QDateTime::fromSecsSinceEpoch(qint64(size) * 7919);

    for (const QUrl& url : NotchCompanionAgenda::detectLinks(text))
        PIERLANE_FUZZ_CHECK(!url.host().isEmpty());
    if (const auto link = NotchCompanionAgenda::link(event)) {
        PIERLANE_FUZZ_CHECK(NotchCompanionAgenda::isWebURL(link->url));
        if (link->meeting)
            PIERLANE_FUZZ_CHECK(NotchCompanionAgenda::isMeetingHost(link->url.host()));
    }
    NotchCompanionAgenda::title(event);
    NotchCompanionAgenda::calendarURL(event);
    PIERLANE_FUZZ_CHECK(NotchCompanionAgenda::rows({event, event}).size() == 1);
    return 0;
}
