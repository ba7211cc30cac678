/*
 * Finds the executable to start in helper mode, builds the words of each kind of run, and reads
 * one snapshot through a runner the caller supplies. The words have to stay in step with what
 * runMode parses, as it answers an unknown word with its usage text.
 */
#include "music/MediaHelper.h"

#include "platform/SessionBusAddress.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <unistd.h>

#include <climits>

namespace pierlane {

QString MediaHelper::executablePath()
{
    QByteArray path(PATH_MAX, Qt::Uninitialized);
    const ssize_t length = ::readlink("/proc/self/exe", path.data(), size_t(path.size()));
    // readlink cuts a long path without saying so and adds no end mark, so a result that fills the
    // buffer is dropped as possibly cut.
    if (length > 0 && length < path.size()) {
        path.truncate(length);
        const QString found = QString::fromLocal8Bit(path);
        // On Linux the link of a replaced or deleted executable ends in " (deleted)"; that name
        // normally fails the file test and leads to the fallback.
        if (QFileInfo(found).isAbsolute() && QFileInfo(found).isFile())
            return found;
    }
    if (QCoreApplication::instance()) {
        const QString fallback = QCoreApplication::applicationFilePath();
        if (QFileInfo(fallback).isAbsolute())
            return fallback;
    }
    return {};
}

QString MediaHelper::sessionExecutablePath()
{
    // The process marked a session without a bus at its start; what it
    // runs has no bus either (nothing starts one).
    if (SessionBusAddress::isPlaceholder(qEnvironmentVariable(SessionBusAddress::variable)))
        return {};
    return executablePath();
}

QStringList MediaHelper::arguments(const QStringList& words)
{
    return QStringList{QString::fromLatin1(modeFlag)} + words;
}

QStringList MediaHelper::streamWords()
{
    return {QStringLiteral("stream"), QStringLiteral("--debounce=80"), QStringLiteral("--allow-missing-title")};
}

QStringList MediaHelper::sendWords(int command)
{
    return {QStringLiteral("send"), QString::number(command)};
}

QStringList MediaHelper::seekWords(qint64 microseconds)
{
    return {QStringLiteral("seek"), QString::number(microseconds)};
}

// Without --allow-missing-title, an item that has no title makes the helper exit with status 1, so
// the run yields no item.
QStringList MediaHelper::preflightWords()
{
    return {QStringLiteral("get"), QStringLiteral("--no-artwork")};
}

QStringList MediaHelper::snapshotWords()
{
    return {QStringLiteral("get"), QStringLiteral("--no-artwork"), QStringLiteral("--allow-missing-title")};
}

std::optional<PlayingItem> MediaRemoteSnapshot::read(const QString& executable, const Runner& run)
{
    if (executable.isEmpty() || !run)
        return std::nullopt;
    const std::optional<QByteArray> output
        = run(executable, MediaHelper::arguments(MediaHelper::snapshotWords()), MediaHelper::snapshotTimeout);
    if (!output || output->size() >= MediaHelper::replyLimit)
        return std::nullopt;
    return PlayingItem::fromJson(*output);
}

} // namespace pierlane
