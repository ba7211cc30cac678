#pragma once

// A save killed midway, for real: the probe that saves a recorder project in
// a loop until it is killed (tool/ProjectSaveProbe.cpp), and the ageing that
// makes what it left look as old as a sweep wants it.

#include "recorder/project/RecorderProjectFiles.h"
#include "recorder/project/RecorderScratchFolder.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QProcess>
#include <QString>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>

namespace pierlane::test {

// Sets the modification time of `path`, never through a link, `seconds`
// back from now.
inline void backdate(const QString& path, qint64 seconds)
{
    struct timespec times[2] {};
    ::clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= seconds;
    times[1] = times[0];
    ::utimensat(AT_FDCWD, qPrintable(path), times, AT_SYMLINK_NOFOLLOW);
}

// Backdates the entry at `path` and what it holds past the sweep's age.
inline void ageLeftover(const QString& path)
{
    const qint64 age = RecorderProjectFiles::abandonedFolderSeconds + 60;
    for (const QString& inside : QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
        backdate(path + QLatin1Char('/') + inside, age);
    backdate(path, age);
}

// Every staging and removal folder in `folder`, aged.
inline void ageLeftovers(const QString& folder)
{
    for (const QString& name : hiddenLeftovers(folder))
        ageLeftover(folder + QLatin1Char('/') + name);
}

// Starts the probe saving `project` (one scene of `media`) over and over and
// waits until it says "saving" (after its first save) or, with `hold`,
// "holding" (its third save stopped right before the final rename).
inline bool startSaveProbe(QProcess& child, const QString& project, const QString& media, bool hold)
{
    QStringList arguments{project, media};
    if (hold)
        arguments << QStringLiteral("hold");
    child.start(testsupport::buildPath("pierlane_project_save_probe"), arguments);
    if (!child.waitForStarted())
        return false;
    const QByteArray word = hold ? "holding" : "saving";
    bool said = false;
    testsupport::waitUntil(
        [&] {
            while (child.canReadLine())
                said = said || child.readLine().trimmed() == word;
            return said || child.state() != QProcess::Running;
        },
        30000);
    return said;
}

inline void killProbe(QProcess& child)
{
    ::kill(pid_t(child.processId()), SIGKILL);
    child.waitForFinished();
}

} // namespace pierlane::test
