#pragma once

// Saves killed at random moments: pierlane_saves_until_killed (a helper of
// the tests) saves into a folder in a loop and is given SIGKILL a little
// while after it says it saves, over and over; after each kill the caller
// looks at what the folder holds.

#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <ctime>
#include <functional>

#include <fcntl.h>
#include <sys/stat.h>

namespace pierlane::testsupport {

// Runs pierlane_saves_until_killed with `writer` ("pdf" or "conversion")
// and `folder`, `rounds` times; each round it is killed between 0 and
// `longestMilliseconds` after it started saving, and `afterKill` looks at the
// folder. False (with a failure added) when a child did not start saving.
inline bool killSavesRepeatedly(const QString& writer, const QString& folder, int rounds, int longestMilliseconds,
                                const std::function<void(int round)>& afterKill)
{
    QRandomGenerator random(20240501);
    for (int round = 0; round < rounds; ++round) {
        QProcess child;
        child.setProcessChannelMode(QProcess::SeparateChannels);
        child.start(buildPath("pierlane_saves_until_killed"), {writer, folder});
        bool saving = false;
        const bool started = child.waitForStarted(10000)
            && waitUntil(
                   [&] {
                       while (!saving && child.canReadLine())
                           saving = child.readLine().trimmed() == "saving";
                       return saving || child.state() != QProcess::Running;
                   },
                   30000);
        if (!started || !saving) {
            ADD_FAILURE() << "the saving child did not start: " << child.readAllStandardError().toStdString();
            child.kill();
            child.waitForFinished(10000);
            return false;
        }
        QThread::usleep(random.bounded(longestMilliseconds * 1000 + 1));
        ::kill(pid_t(child.processId()), SIGKILL);
        child.waitForFinished(10000);
        afterKill(round);
    }
    return true;
}

inline QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// killSavesRepeatedly with a save of `original` (the bytes of the file
// `originalName` in `folder`, which the writer reads and saves again) under
// names matching `published` (a wildcard): after every kill the original
// still holds its bytes, and every published name holds all of them (a name
// is only ever given to a whole file). Answers how many names were published.
inline int killSavesOfAnOriginal(const QString& writer, const QString& folder, const QString& originalName,
                                 const QByteArray& original, const QString& published, int rounds,
                                 int longestMilliseconds)
{
    QStringList checked;
    killSavesRepeatedly(writer, folder, rounds, longestMilliseconds, [&](int round) {
        EXPECT_EQ(fileBytes(QDir(folder).filePath(originalName)), original) << "round " << round;
        for (const QString& name : QDir(folder).entryList({published}, QDir::Files)) {
            if (checked.contains(name))
                continue;
            EXPECT_EQ(fileBytes(QDir(folder).filePath(name)), original) << name.toStdString() << " after round " << round;
            checked.append(name);
        }
    });
    return int(checked.size());
}

// Bytes no compressor shrinks, the same for the same seed.
inline QByteArray noiseBytes(qsizetype size, quint32 seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator random(seed);
    random.fillRange(reinterpret_cast<quint32*>(bytes.data()), size / qsizetype(sizeof(quint32)));
    return bytes;
}

// The hidden entries of `folder` whose names match `pattern` (a wildcard).
inline QStringList hiddenEntries(const QString& folder, const QString& pattern)
{
    return QDir(folder).entryList({pattern}, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// Moves the modification time of those entries `seconds` into the past, as
// if they had been left there that long ago (a link's own time, never its
// target's).
inline void ageHiddenEntries(const QString& folder, const QString& pattern, int seconds)
{
    const struct timespec then[2] = {{std::time(nullptr) - seconds, 0}, {std::time(nullptr) - seconds, 0}};
    for (const QString& name : hiddenEntries(folder, pattern))
        ::utimensat(AT_FDCWD, QFile::encodeName(QDir(folder).filePath(name)).constData(), then, AT_SYMLINK_NOFOLLOW);
}

} // namespace pierlane::testsupport
