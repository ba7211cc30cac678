/*
 * Keeps a stack of temporary folders, points the XDG variables at the top one, looks up paths the
 * build wrote down, and turns the event loop while a test waits. Entering pushes a folder and
 * leaving pops it, so the two calls must pair up like brackets. The variables belong to the
 * process, so programs started meanwhile inherit them.
 */
#include "support/TestEnvironment.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>
#include <QThread>

#include <memory>
#include <vector>

namespace pierlane::testsupport {

namespace {
// The folders in use, the process's own first and above them those of the
// test now running: a test's are removed when it ends, and the ones below
// are in use again.
std::vector<std::unique_ptr<QTemporaryDir>>& folders()
{
    static std::vector<std::unique_ptr<QTemporaryDir>> made;
    return made;
}

void pointXdgAt(const QString& base)
{
    qputenv("XDG_DATA_HOME", (base + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (base + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_CACHE_HOME", (base + QStringLiteral("/cache")).toUtf8());
    qputenv("XDG_RUNTIME_DIR", (base + QStringLiteral("/runtime")).toUtf8());
}
} // namespace

void usePrivateXdgFolders()
{
    auto dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/pierlane-test-XXXXXX"));
    const QString base = dir->path();
    for (const char* name : {"data", "config", "cache", "runtime"})
        QDir(base).mkpath(QString::fromLatin1(name));
    // The XDG base directory specification wants the runtime folder open to its owner alone (mode
    // 0700).
    QFile::setPermissions(base + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    folders().push_back(std::move(dir));
    pointXdgAt(base);
}

void leavePrivateXdgFolders()
{
    auto& made = folders();
    // With only one entry left that is the process's own, so an unpaired call changes nothing.
    if (made.size() < 2)
        return;
    // Destroying the QTemporaryDir deletes its folder with everything in it.
    made.pop_back();
    pointXdgAt(made.back()->path());
}

QString privateRoot() { return folders().empty() ? QString() : folders().back()->path(); }

QString buildPath(const char* name)
{
    // Read once, on the first call; later calls use the same table.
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
            // The first equals sign splits the line, so "a=/x=y" gives the name "a" and the value
            // "/x=y". Lines without a name are skipped.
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
        // One last look, for a condition that came true during the final pass.
        if (deadline.hasExpired())
            return condition();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // processEvents returns at once when nothing is pending; the sleep keeps the loop from
        // using a whole core.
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
