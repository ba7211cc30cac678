#include "support/FeedbackDiagnostics.h"

#include <QMutexLocker>
#include <QSet>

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

std::optional<QString> FeedbackLogBuffer::sanitize(const QString& message)
{
    static const QSet<QString> exactSet(exact().begin(), exact().end());
    if (exactSet.contains(message))
        return message;
    for (const QString& prefix : states()) {
        if (!message.startsWith(prefix))
            continue;
        qsizetype begin = 0;
        qsizetype end = prefix.size();
        auto trimmed = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('='); };
        while (begin < end && trimmed(prefix.at(begin)))
            ++begin;
        while (end > begin && trimmed(prefix.at(end - 1)))
            --end;
        return prefix.mid(begin, end - begin) + QStringLiteral(" [details omitted]");
    }
    return std::nullopt;
}

void FeedbackLogBuffer::record(const QString& message, double uptime)
{
    if (!std::isfinite(uptime) || message.toUtf8().size() > maximumBytes)
        return;
    std::optional<QString> stored = sanitize(message);
    if (!stored)
        return;
    QMutexLocker lock(&m_lock);
    m_events.push_back({uptime, std::move(*stored)});
    while (m_events.size() > std::size_t(capacity))
        m_events.pop_front();
}

QList<FeedbackLogEvent> FeedbackLogBuffer::recent(double now) const
{
    QList<FeedbackLogEvent> result;
    QMutexLocker lock(&m_lock);
    for (const FeedbackLogEvent& event : m_events) {
        if (now >= event.uptime && now - event.uptime <= window)
            result.append(event);
    }
    return result;
}

} // namespace pierlane
