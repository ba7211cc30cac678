/*
 * Reduces app events to a fixed vocabulary, keeps the latest in memory and turns them into a text
 * report. Events enter through record, which stores nothing that sanitize refuses; generate then
 * copies the recent ones on a worker, has makeReport build the text and posts the outcome back to
 * the object's own thread. makeReport applies the allow-list again, so it can also take events
 * that never passed through the log. A mutex guards the log, while each request shares a
 * cancellation token and a settled flag between the worker's result and a timer.
 */
#include "support/FeedbackDiagnostics.h"

#include "foundation/MainThreadHandOff.h"
#include "foundation/MonotonicClock.h"
#include "foundation/SerialWorker.h"
#include "foundation/TaskCancellation.h"
#include "foundation/TrimmedWhere.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <QSet>
#include <QTimer>

#include <sys/utsname.h>

#include <cmath>

namespace pierlane {

const QList<QString>& FeedbackLogBuffer::exact()
{
    static const QList<QString> texts{
        QStringLiteral("launch begin"),
        QStringLiteral("launch shell mounted"),
        QStringLiteral("launch services attached"),
        QStringLiteral("launch system dock handoff"),
        QStringLiteral("workspace changed"),
        QStringLiteral("space duplicate ignored; preserving slide and dwell"),
        QStringLiteral("dock exposure recovery"),
        QStringLiteral("notch withdraw"),
    };
    return texts;
}

// Each prefix ends in a blank or an equals sign, so a longer word that merely begins alike does
// not match. sanitize trims that last character off before the text is stored.
const QList<QString>& FeedbackLogBuffer::states()
{
    static const QList<QString> prefixes{
        QStringLiteral("windowserver event="),
        QStringLiteral("dock backing request "),
        QStringLiteral("dock return check="),
        QStringLiteral("slide hidden="),
        QStringLiteral("dock verified fullscreen return "),
        QStringLiteral("state fullscreen="),
        QStringLiteral("mission event="),
        QStringLiteral("dock backing recovered "),
        QStringLiteral("notch compositor suspended="),
        QStringLiteral("notch canvas resize "),
        QStringLiteral("notch order front "),
    };
    return prefixes;
}

// Tries a whole-text match, then the prefixes. The result is built from the prefix alone, so
// nothing that follows it in the message gets through: "slide hidden=true" becomes "slide hidden
// [details omitted]". Matching is case-sensitive.
std::optional<QString> FeedbackLogBuffer::sanitize(const QString& message)
{
    static const QSet<QString> exactSet(exact().begin(), exact().end());
    if (exactSet.contains(message))
        return message;
    for (const QString& prefix : states()) {
        if (!message.startsWith(prefix))
            continue;
        return trimmedWhere(prefix, [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('='); })
               + QStringLiteral(" [details omitted]");
    }
    return std::nullopt;
}

void FeedbackLogBuffer::record(const QString& message, double uptime)
{
    // A NaN or infinite time has no usable age, so it is refused on entry. The size counts UTF-8
    // bytes, not characters; exactly 1024 still passes.
    if (!std::isfinite(uptime) || message.toUtf8().size() > maximumBytes)
        return;
    std::optional<QString> stored = sanitize(message);
    if (!stored)
        return;
    QMutexLocker lock(&m_lock);
    m_events.push_back({uptime, std::move(*stored)});
    // The new event goes in before the oldest leaves: the 121st pushes out the first.
    while (m_events.size() > std::size_t(capacity))
        m_events.pop_front();
}

QList<FeedbackLogEvent> FeedbackLogBuffer::recent(double now) const
{
    QList<FeedbackLogEvent> result;
    QMutexLocker lock(&m_lock);
    for (const FeedbackLogEvent& event : m_events) {
        // Both ends are included: with now at 1000, stamps from 100 to 1000 are returned. Testing
        // for the future first keeps a negative age from passing as recent.
        if (now >= event.uptime && now - event.uptime <= window)
            result.append(event);
    }
    return result;
}

// MARK: Report

namespace {

const QString detailsOmitted = QStringLiteral(" [details omitted]");

// The line's text for an event, by the log's allow-list; none: leave it out.
std::optional<QString> allowedText(const QString& text)
{
    // Handles raw messages, and also stored texts whose prefix ends in a blank, such as "notch
    // order front [details omitted]", which still start with that prefix. Stored texts from an "="
    // prefix do not, and go on to the loop below.
    if (std::optional<QString> sanitized = FeedbackLogBuffer::sanitize(text))
        return sanitized;
    if (!text.endsWith(detailsOmitted))
        return std::nullopt;
    // Already in stored form: the prefix it came from sanitises back to it.
    const QString stem = text.left(text.size() - detailsOmitted.size());
    // For "slide hidden [details omitted]" the stem is "slide hidden"; with "=" added it is a
    // known prefix that sanitises to the same text. Comparing the whole text refuses a stem that
    // holds anything beyond the prefix.
    for (QChar end : {QLatin1Char('='), QLatin1Char(' ')}) {
        if (FeedbackLogBuffer::sanitize(stem + end) == text)
            return text;
    }
    return std::nullopt;
}

// "-12.3s": the age with one decimal and a point, whatever the locale.
QString ageText(double age)
{
    return QLatin1Char('-') + QString::number(age, 'f', 1) + QLatin1Char('s');
}

} // namespace

QString FeedbackDiagnostics::basic(const QString& text)
{
    static constexpr int kept = 48;
    QString result;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        const bool allowed = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '.' ||
                             u == '-' || u == '(' || u == ')' || u == ' ';
        if (!allowed)
            continue;
        result += c;
        // The limit counts characters kept, not read, so dropped ones do not use it up. Line
        // breaks are among the dropped, which keeps a version on its own line of the report.
        if (result.size() == kept)
            break;
    }
    return result;
}

FeedbackReportOutcome FeedbackDiagnostics::makeReport(const QList<FeedbackLogEvent>& events, double uptime,
                                                      const QString& version, const QString& os,
                                                      const TaskCancellation* cancellation,
                                                      const std::function<double()>& clock)
{
    const auto now = clock ? clock : std::function<double()>(monotonicSeconds);
    const double deadline = now() + timeLimit;

    QByteArray text;
    text += "PierLane diagnostic attachment\n";
    text += "App: " + basic(version).toUtf8() + '\n';
    text += "System: " + basic(os).toUtf8() + '\n';
    text += "Recent app events (last 15 minutes; newest 120 maximum)\n";
    text += "Dynamic event details are omitted. No account, clipboard, screen, conversation or license data.\n";
    text += '\n';

    int count = 0;
    // With 130 events the loop starts at index 10; for a list shorter than the capacity, max
    // prevents a negative start.
    const qsizetype first = std::max<qsizetype>(0, events.size() - FeedbackLogBuffer::capacity);
    for (qsizetype i = first; i < events.size(); ++i) {
        // Both checks sit inside the loop, so an empty list gives a report without consulting
        // them. Cancellation is tested first and wins over a passed deadline.
        if (wasCancelled(cancellation))
            return FeedbackReportOutcome::cancellation();
        if (!(now() < deadline))
            return FeedbackReportOutcome::failed(FeedbackDiagnosticError::timedOut);
        const FeedbackLogEvent& event = events.at(i);
        if (!std::isfinite(event.uptime) || event.uptime > uptime)
            continue;
        const double age = uptime - event.uptime;
        // Negated so that a NaN age, which a NaN uptime would give, is skipped too. An age of
        // exactly 900 stays.
        if (!(age <= FeedbackLogBuffer::window))
            continue;
        const std::optional<QString> allowed = allowedText(event.message);
        if (!allowed)
            continue;
        const QByteArray line = (ageText(age) + QLatin1Char(' ') + *allowed + QLatin1Char('\n')).toUtf8();
        // Lines are added whole or not at all. The first that would pass the limit ends the list,
        // and later events are not tried.
        if (text.size() + line.size() > maximumBytes)
            break;
        text += line;
        ++count;
    }
    if (count == 0)
        text += "No recent app diagnostic events available.\n";
    return FeedbackReportOutcome::of({QString::fromUtf8(text), count});
}

QString FeedbackDiagnostics::systemVersion()
{
    utsname name{};
    if (uname(&name) != 0)
        return QString();
    // "6.1.0-18-amd64": the leading numbers, three of them, a missing one 0.
    const QString release = QString::fromLocal8Bit(name.release);
    QStringList parts;
    qsizetype at = 0;
    while (parts.size() < 3) {
        qsizetype end = at;
        while (end < release.size() && release.at(end).isDigit())
            ++end;
        // No digit at this place, as after the dot in "6.", ends the scan. "6.8-rc1" stops at the
        // hyphen instead, and the padding below makes it 6.8.0.
        if (end == at)
            break;
        parts << QString::number(release.mid(at, end - at).toLongLong());
        if (end >= release.size() || release.at(end) != QLatin1Char('.'))
            break;
        at = end + 1;
    }
    while (parts.size() < 3)
        parts << QStringLiteral("0");
    return parts.join(QLatin1Char('.'));
}

QString FeedbackDiagnostics::applicationVersion()
{
    const QString version = QCoreApplication::applicationVersion();
    return version.isEmpty() ? QStringLiteral("unknown") : version;
}

FeedbackDiagnostics::FeedbackDiagnostics(const FeedbackLogBuffer& log, QObject* parent)
    : FeedbackDiagnostics(log, Readers{}, parent)
{
}

FeedbackDiagnostics::FeedbackDiagnostics(const FeedbackLogBuffer& log, Readers readers, QObject* parent)
    : QObject(parent)
    , m_log(log)
    , m_readers(std::move(readers))
    , m_worker(std::make_unique<SerialWorker>())
{
    // Each unset reader gets its default here, so generate can call them without checking.
    if (!m_readers.uptime)
        m_readers.uptime = monotonicSeconds;
    if (!m_readers.clock)
        m_readers.clock = monotonicSeconds;
    if (!m_readers.version)
        m_readers.version = applicationVersion;
    if (!m_readers.os)
        m_readers.os = systemVersion;
}

// Defined here because destroying the unique_ptr needs the complete SerialWorker type, which the
// header only declares.
FeedbackDiagnostics::~FeedbackDiagnostics() = default;

std::shared_ptr<TaskCancellation> FeedbackDiagnostics::generate(Done done)
{
    auto cancellation = std::make_shared<TaskCancellation>();
    // Whichever of the report and the time limit comes first settles the
    // request; the other finds it settled and does nothing.
    auto settled = std::make_shared<bool>(false);
    auto settle = std::make_shared<Done>(std::move(done));
    // Both the timer and the posted result call this on the object's own thread, so a plain bool
    // is enough to let one of them through.
    auto finish = [cancellation, settled, settle](FeedbackReportOutcome outcome) {
        if (*settled || cancellation->isCancelled())
            return;
        *settled = true;
        (*settle)(std::move(outcome));
    };

    // Also covers the time the readers take, since makeReport starts its own deadline only after
    // they have returned.
    QTimer::singleShot(m_readers.limit, this, [finish, cancellation, settled] {
        if (*settled || cancellation->isCancelled())
            return;
        // Must come before cancel(): finish ignores any outcome once the token is cancelled, so
        // the reverse order would lose the timeout.
        finish(FeedbackReportOutcome::failed(FeedbackDiagnosticError::timedOut));
        cancellation->cancel();
    });

    // The worker gets the log's address and a copy of the readers instead of using this object's
    // members. The readers therefore run off the object's thread.
    const FeedbackLogBuffer* log = &m_log;
    m_worker->run([log, readers = m_readers, cancellation, finish, context = QPointer<QObject>(this)] {
        // One reading both selects the events and dates them, so an event recorded after it counts
        // as future and is left out.
        const double uptime = readers.uptime();
        QString version = readers.version();
        if (version.isEmpty())
            version = QStringLiteral("unknown");
        const QString os = readers.os();
        const QList<FeedbackLogEvent> events = log->recent(uptime);
        FeedbackReportOutcome outcome =
            makeReport(events, uptime, version, os, cancellation.get(), readers.clock);
        postWhileAlive(context, [finish, outcome = std::move(outcome)]() mutable { finish(std::move(outcome)); });
    });
    return cancellation;
}

} // namespace pierlane
