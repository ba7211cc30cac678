#include "dock/apps/DockMotionTrace.h"

#include "support/FeedbackDiagnostics.h"

#include <QFile>
#include <QStringEncoder>

#include <chrono>

namespace pierlane {

namespace {

void append(const QString& path, const QString& text)
{
    QStringEncoder encoder(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);
    const QByteArray line = encoder.encode(DockMotionTrace::fileLine(DockMotionTrace::uptime(), text));
    // A text that UTF-8 cannot carry whole (a lone surrogate) is not written.
    if (encoder.hasError())
        return;
    // Append mode creates a missing file, never a missing folder.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    file.write(line);
}

} // namespace

DockMotionTrace::DockMotionTrace(FeedbackLogBuffer* log, const QStringList& arguments)
    : m_log(log)
    , m_file(traceFile(arguments))
{
}

// The steady clock counts from system start on Linux: the system uptime.
double DockMotionTrace::uptime()
{
    const auto sinceStart = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration<double>(sinceStart).count();
}

std::optional<QString> DockMotionTrace::traceFile(const QStringList& arguments)
{
    const qsizetype index = arguments.indexOf(QStringLiteral("--trace-dock"));
    if (index < 0 || index + 1 >= arguments.size() || arguments.at(index + 1).isEmpty())
        return std::nullopt;
    return arguments.at(index + 1);
}

QString DockMotionTrace::fileLine(double uptime, const QString& text)
{
    return QString::number(uptime, 'f', 4) + QLatin1Char(' ') + text + QLatin1Char('\n');
}

void DockMotionTrace::record(const QString& text) const
{
    if (m_log)
        m_log->record(text, uptime());
    if (m_observer)
        m_observer(text);
    if (m_file)
        append(*m_file, text);
}

void DockMotionTrace::setObserver(std::function<void(const QString&)> observer)
{
    m_observer = std::move(observer);
}

} // namespace pierlane
