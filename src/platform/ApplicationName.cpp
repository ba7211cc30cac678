#include "platform/ApplicationName.h"

#include "platform/DesktopEntryIndex.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <optional>
#include <utility>

namespace pierlane::ApplicationName {

namespace {

// The Name read from an entry file, with what the file looked like then.
struct ReadName {
    QDateTime modified;
    qint64 size = -1;
    std::optional<QString> name; // none: the file holds no valid entry
};

// Entries read once, per file and locale, shared by every caller. Bounded:
// a full cache starts over. It is a memo of file reads checked against each
// file's time and size, not a service: what it answers is what a fresh read
// of the file would answer, so one per process serves every caller.
class EntryNames {
public:
    // The entry's Name, or nothing when `path` holds no valid entry.
    std::optional<QString> nameAt(const QString& path, const QString& locale)
    {
        const QFileInfo file(path); // follows a link to the file it names
        if (!file.isFile()) {
            forget(path, locale);
            return std::nullopt;
        }
        const QString key = locale + QLatin1Char('\n') + path;
        const QDateTime modified = file.lastModified();
        const qint64 size = file.size();
        {
            const QMutexLocker lock(&m_mutex);
            const auto found = m_names.constFind(key);
            if (found != m_names.constEnd() && found->modified == modified && found->size == size)
                return found->name;
        }
        const std::optional<DesktopEntry> entry = DesktopEntry::read(path, locale);
        const std::optional<QString> name = entry ? std::optional<QString>(entry->name) : std::nullopt;
        {
            const QMutexLocker lock(&m_mutex);
            if (m_names.size() >= capacity)
                m_names.clear();
            m_names.insert(key, ReadName{modified, size, name});
        }
        return name;
    }

private:
    static constexpr qsizetype capacity = 512;

    void forget(const QString& path, const QString& locale)
    {
        const QMutexLocker lock(&m_mutex);
        m_names.remove(locale + QLatin1Char('\n') + path);
    }

    QMutex m_mutex;
    QHash<QString, ReadName> m_names;
};

bool namesDesktopEntry(const QString& path)
{
    return path.endsWith(QLatin1String(".desktop"), Qt::CaseInsensitive);
}

} // namespace

QString fromFileName(const QString& path)
{
    QString name = path;
    while (name.size() > 1 && name.endsWith(QLatin1Char('/')))
        name.chop(1);
    name = name.sliced(name.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot > 0)
        name.truncate(dot);
    return name;
}

QString of(const QString& path, const QString& locale)
{
    if (!namesDesktopEntry(path))
        return fromFileName(path);
    static EntryNames names;
    std::optional<QString> name = names.nameAt(path, locale);
    if (!name) {
        // The entry moved or is gone: the installed entry with its id, from
        // the most important applications folder that holds one.
        const QString id = QFileInfo(path).fileName();
        for (const QString& folder : DesktopEntryIndex::applicationFolders()) {
            const QString candidate = QDir(folder).filePath(id);
            if (candidate == path || !QFileInfo::exists(candidate))
                continue;
            name = names.nameAt(candidate, locale);
            break;
        }
    }
    if (!name || name->trimmed().isEmpty())
        return fromFileName(path);
    return *name;
}

} // namespace pierlane::ApplicationName
