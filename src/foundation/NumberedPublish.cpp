/*
 * Walks a sequence of candidate names and tries to link the source to each until one succeeds.
 * publish builds its sequence with numberedCandidate and hands it to publishNamed, which owns the
 * loop, the cancellation check and the reading of errno. Only EEXIST moves the walk on; any other
 * error ends it.
 */
#include "foundation/NumberedPublish.h"

#include "foundation/AtomicFile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <unistd.h>

namespace pierlane::NumberedPublish {

int hardLink(const QString& source, const QString& target)
{
    return ::link(QFile::encodeName(source).constData(), QFile::encodeName(target).constData());
}

QString pathExtension(const QString& fileName)
{
    const QString name = fileName.section(QLatin1Char('/'), -1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A missing dot (-1), a leading one and a trailing one all mean no extension: ".profile" and
    // "name." give nothing, "a.tar.gz" gives "gz".
    if (dot <= 0 || dot == name.size() - 1)
        return {};
    return name.mid(dot + 1);
}

QString withoutPathExtension(const QString& path)
{
    const QString extension = pathExtension(path);
    if (extension.isEmpty())
        return path;
    return path.left(path.size() - extension.size() - 1);
}

QString numberedCandidate(const QString& preferred, int number)
{
    if (number == 0)
        return preferred;
    const QString extension = pathExtension(preferred);
    const QString stem = withoutPathExtension(preferred) + QLatin1Char('.') + QString::number(number);
    return extension.isEmpty() ? stem : stem + QLatin1Char('.') + extension;
}

Outcome publish(const QString& source, const QString& preferred, const Linker& linker, const Cancelled& cancelled)
{
    const Naming naming = [&preferred](int attempt) -> std::optional<QString> {
        // Attempt 0 is the preferred name itself, so the walk offers at most highestNumber + 1
        // names.
        if (attempt > highestNumber)
            return std::nullopt;
        return numberedCandidate(preferred, attempt);
    };
    return publishNamed(source, naming, linker, cancelled);
}

Outcome publishNamed(const QString& source, const Naming& naming, const Linker& linker, const Cancelled& cancelled)
{
    for (int attempt = 0;; ++attempt) {
        const std::optional<QString> candidate = naming(attempt);
        if (!candidate)
            break;
        if (cancelled && cancelled())
            return {Outcome::Status::cancelled, {}, 0};
        // Cleared so that a linker that fails without setting errno yields 0, not a stale EEXIST
        // that would continue the walk.
        errno = 0;
        if (linker(source, *candidate) == 0) {
            AtomicFile::syncFolder(QFileInfo(*candidate).absolutePath());
            return {Outcome::Status::published, *candidate, 0};
        }
        const int error = errno;
        if (error != EEXIST)
            return {Outcome::Status::failed, {}, error};
    }
    // Reached when naming runs out, even if it offered no name at all.
    return {Outcome::Status::failed, {}, EEXIST};
}

} // namespace pierlane::NumberedPublish
