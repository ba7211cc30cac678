// The diagnostic report over whatever events reach it: the first line of the
// input is the version, the second the system version, every further line
// "<uptime> <message>". Whatever the bytes, the report stays within 24,576
// bytes, names only cleaned versions, and lists only texts of the allow-list
// in stored form, one counted line each.

#include "FuzzSupport.h"

#include "support/FeedbackDiagnostics.h"

#include <QStringList>

using namespace pierlane;

namespace {

bool cleaned(const QString& value)
{
    if (value.size() > 48)
        return false;
    for (QChar c : value) {
        const char16_t u = c.unicode();
        const bool allowed = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '.' ||
                             u == '-' || u == '(' || u == ')' || u == ' ';
        if (!allowed)
            return false;
    }
    return true;
}

// The text of an event line is a stored text of the log: an exact one, or a
// prefix's form that sanitises back to itself.
bool storedText(const QString& text)
{
    if (FeedbackLogBuffer::exact().contains(text))
        return true;
    const QString ending = QStringLiteral(" [details omitted]");
    if (!text.endsWith(ending))
        return false;
    for (const QString& prefix : FeedbackLogBuffer::states()) {
        if (FeedbackLogBuffer::sanitize(prefix) == text)
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QStringList lines = QString::fromUtf8(fuzz::inputBytes(data, size)).split(QLatin1Char('\n'));
    const QString version = lines.value(0);
    const QString os = lines.value(1);
    QList<FeedbackLogEvent> events;
    FeedbackLogBuffer log;
    for (qsizetype i = 2; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        const qsizetype blank = line.indexOf(QLatin1Char(' '));
        bool number = false;
        const double uptime = line.left(blank).toDouble(&number);
        const QString message = blank < 0 ? QString() : line.mid(blank + 1);
        events.append({number ? uptime : 0, message});
        log.record(message, number ? uptime : 0);
    }

    for (const QList<FeedbackLogEvent>& list : {events, log.recent(1000)}) {
        const FeedbackReportOutcome outcome = FeedbackDiagnostics::makeReport(list, 1000, version, os);
        PIERLANE_FUZZ_CHECK(outcome.report.has_value());
        const FeedbackDiagnosticReport& report = *outcome.report;
        PIERLANE_FUZZ_CHECK(report.text.toUtf8().size() <= FeedbackDiagnostics::maximumBytes);
        PIERLANE_FUZZ_CHECK(report.text.endsWith(QLatin1Char('\n')));
        QStringList out = report.text.split(QLatin1Char('\n'));
        out.removeLast();
        PIERLANE_FUZZ_CHECK(out.size() >= 7);
        PIERLANE_FUZZ_CHECK(out.at(0) == QStringLiteral("PierLane diagnostic attachment"));
        PIERLANE_FUZZ_CHECK(out.at(1).startsWith(QStringLiteral("App: ")) && cleaned(out.at(1).mid(5)));
        PIERLANE_FUZZ_CHECK(out.at(2).startsWith(QStringLiteral("System: ")) && cleaned(out.at(2).mid(8)));
        PIERLANE_FUZZ_CHECK(out.at(5).isEmpty());
        PIERLANE_FUZZ_CHECK(report.eventCount >= 0 && report.eventCount <= FeedbackLogBuffer::capacity);
        if (report.eventCount == 0) {
            PIERLANE_FUZZ_CHECK(out.size() == 7);
            PIERLANE_FUZZ_CHECK(out.at(6) == QStringLiteral("No recent app diagnostic events available."));
            continue;
        }
        PIERLANE_FUZZ_CHECK(out.size() == 6 + report.eventCount);
        for (qsizetype i = 6; i < out.size(); ++i) {
            const QString& line = out.at(i);
            PIERLANE_FUZZ_CHECK(line.startsWith(QLatin1Char('-')));
            const qsizetype s = line.indexOf(QStringLiteral("s "));
            PIERLANE_FUZZ_CHECK(s > 1);
            bool number = false;
            const double age = line.mid(1, s - 1).toDouble(&number);
            PIERLANE_FUZZ_CHECK(number && age >= 0 && age <= 900.05);
            PIERLANE_FUZZ_CHECK(storedText(line.mid(s + 2)));
        }
    }
    return 0;
}
