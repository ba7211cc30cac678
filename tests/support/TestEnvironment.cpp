#include "support/TestEnvironment.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>
#include <QThread>

namespace pierlane::testsupport {

namespace {
QTemporaryDir& root()
{
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/pierlane-test-XXXXXX"));
    return dir;
}
} // namespace

void usePrivateXdgFolders()
{
    const QString base = root().path();
    for (const char* name : {"data", "config", "cache", "runtime"})
        QDir(base).mkpath(QString::fromLatin1(name));
    QFile::setPermissions(base + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_DATA_HOME", (base + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (base + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_CACHE_HOME", (base + QStringLiteral("/cache")).toUtf8());
    qputenv("XDG_RUNTIME_DIR", (base + QStringLiteral("/runtime")).toUtf8());
}

QString privateRoot() { return root().path(); }

QString buildPath(const char* name)
{
    static const QHash<QString, QString> paths = [] {
        QHash<QString, QString> read;
        const QString file =
            QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).absolutePath() +
            QStringLiteral("/pierlane-paths.txt");
        QFile input(file);
        if (!input.open(QIODevice::ReadOnly | QIODevice::Text))
            qFatal("cannot read %s, which the build writes next to this program", qPrintable(file));
        while (!input.atEnd()) {
            QString line = QString::fromUtf8(input.readLine());
            if (line.endsWith(QLatin1Char('\n')))
                line.chop(1);
            const qsizetype equals = line.indexOf(QLatin1Char('='));
            if (equals > 0)
                read.insert(line.left(equals), line.mid(equals + 1));
        }
        return read;
    }();
    const auto found = paths.constFind(QString::fromUtf8(name));
    if (found == paths.constEnd())
        qFatal("the build names no path \"%s\" for this program", name);
    return *found;
}

bool waitUntil(const std::function<bool()>& condition, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return condition();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

void spinFor(int milliseconds)
{
    QDeadlineTimer deadline(milliseconds);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
}

} // namespace pierlane::testsupport
