#include "dock/apps/DockMotionTrace.h"

#include "support/FeedbackDiagnostics.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringEncoder>

#include <chrono>

namespace pierlane::DockMotionTrace {

namespace {

std::function<void(const QString&)>& observer()
{
    static std::function<void(const QString&)> shared;
    return shared;
}

void append(const QString& path, const QString& text)
{
    QStringEncoder encoder(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);
    const QByteArray line = encoder.encode(fileLine(uptime(), text));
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

// The steady clock counts from system start on Linux: the system uptime.
double uptime()
{
    const auto sinceStart = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration<double>(sinceStart).count();
}

std::optional<QString> traceFile(const QStringList& arguments)
{
    const qsizetype index = arguments.indexOf(QStringLiteral("--trace-dock"));
    if (index < 0 || index + 1 >= arguments.size() || arguments.at(index + 1).isEmpty())
        return std::nullopt;
    return arguments.at(index + 1);
}

QString fileLine(double uptime, const QString& text)
{
    return QString::number(uptime, 'f', 4) + QLatin1Char(' ') + text + QLatin1Char('\n');
}

void record(const QString& text, const QStringList& arguments)
{
    FeedbackDiagnostics::buffer().record(text, uptime());
    if (observer())
        observer()(text);
    if (const std::optional<QString> path = traceFile(arguments))
        append(*path, text);
}

void setObserver(std::function<void(const QString&)> next)
{
    observer() = std::move(next);
}

void record(const QString& text)
{
    static const QStringList arguments = QCoreApplication::arguments();
    record(text, arguments);
}

} // namespace pierlane::DockMotionTrace
