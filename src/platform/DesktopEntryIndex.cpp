/*
 * Scans the application folders into a list of entries and answers lookups by id, window class or
 * program. Folders are searched in the order given and the first file to settle an id wins, so a
 * user's entry replaces the system's. m_entries and m_programs are filled in step and share their
 * indexes. Lookups go through the list in scan order and return a copy of the first match.
 */
#include "platform/DesktopEntryIndex.h"


#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace pierlane {

namespace {

const QString desktopSuffix = QStringLiteral(".desktop");

// The .desktop files below `folder`, as paths relative to it, sorted so that
// a scan always meets them in the same order. Linked folders are not entered,
// so a loop of links cannot trap the scan.
QStringList desktopFilesBelow(const QString& folder)
{
    const QDir root(folder);
    QStringList files;
    QDirIterator it(folder, {QLatin1Char('*') + desktopSuffix}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(root.relativeFilePath(it.next()));
    files.sort();
    return files;
}

QString programName(const DesktopEntry& entry)
{
    // Expanded without targets, so "/usr/bin/editor --new %U" gives "editor". A malformed Exec
    // gives an empty name.
    const std::optional<QStringList> argv = expandExec(entry);
    return argv ? QFileInfo(argv->first()).fileName() : QString();
}

} // namespace

QStringList DesktopEntryIndex::absoluteFolders(const QString& list)
{
    QStringList folders;
    for (const QString& folder : list.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        if (QDir::isAbsolutePath(folder))
            folders.append(folder);
    }
    return folders;
}

QStringList DesktopEntryIndex::applicationFolders()
{
    QStringList dataFolders = absoluteFolders(qEnvironmentVariable("XDG_DATA_HOME"));
    if (dataFolders.isEmpty())
        dataFolders.append(QDir::homePath() + QStringLiteral("/.local/share"));
    // The user's data folder is a single one, so of several absolute paths only the first is kept.
    dataFolders = dataFolders.mid(0, 1);
    QStringList systemFolders = absoluteFolders(qEnvironmentVariable("XDG_DATA_DIRS"));
    if (systemFolders.isEmpty())
        systemFolders = {QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")};
    dataFolders += systemFolders;

    QStringList folders;
    for (const QString& folder : std::as_const(dataFolders))
        folders.append(QDir::cleanPath(folder + QStringLiteral("/applications")));
    // The first occurrence stays, which keeps the precedence. Cleaning the paths first lets
    // "/usr/share/" and "/usr/share" count as the same folder.
    folders.removeDuplicates();
    return folders;
}

QString DesktopEntryIndex::desktopFileId(const QString& folder, const QString& filePath)
{
    const QString relative = QDir(folder).relativeFilePath(filePath);
    // A path outside the folder, or on another root, has no id.
    if (relative.isEmpty() || relative.startsWith(QLatin1String("../")) || relative == QLatin1String("..")
        || QDir::isAbsolutePath(relative))
        return {};
    // Subfolders become part of the id: "kde/viewer.desktop" gives "kde-viewer.desktop".
    return QString(relative).replace(QLatin1Char('/'), QLatin1Char('-'));
}

bool DesktopEntryIndex::isRegularApplication(const DesktopEntry& entry)
{
    return entry.type == QLatin1String("Application") && !entry.noDisplay && !entry.hidden;
}

DesktopEntryIndex DesktopEntryIndex::scan(const QStringList& folders, const QString& locale)
{
    DesktopEntryIndex index;
    // Ids already settled, by an entry taken or a hidden one. Unreadable and invalid files are not
    // added, so a valid file with the same id in a later folder is still used.
    QSet<QString> decided;
    for (const QString& folder : folders) {
        for (const QString& relative : desktopFilesBelow(folder)) {
            const QString filePath = QDir(folder).filePath(relative);
            const QString id = desktopFileId(folder, filePath);
            if (id.isEmpty() || decided.contains(id))
                continue;
            // Installed entries are often links into a package's own tree.
            const std::optional<QByteArray> content = DesktopEntry::readContent(filePath);
            if (!content)
                continue;
            // A hidden entry hides the same id in later folders, even one
            // that is otherwise no valid entry; the group is read once for
            // an entry that is valid.
            std::optional<DesktopEntry> entry = DesktopEntry::parse(*content, filePath, locale);
            if (entry ? entry->hidden : DesktopEntry::declaresHidden(*content)) {
                decided.insert(id);
                continue;
            }
            if (!entry)
                continue;
            // parse() set the id to the bare file name, which lacks the subfolder part.
            entry->id = id;
            decided.insert(id);
            // The name is taken before the entry is moved from on the next line, and exactly one
            // is stored per entry, even if empty.
            index.m_programs.push_back(programName(*entry));
            index.m_entries.push_back(std::move(*entry));
        }
    }
    return index;
}

std::optional<DesktopEntry> DesktopEntryIndex::entryForId(const QString& id) const
{
    const auto found = std::find_if(m_entries.begin(), m_entries.end(),
                                    [&](const DesktopEntry& entry) { return entry.id == id; });
    if (found == m_entries.end())
        return std::nullopt;
    return *found;
}

std::optional<DesktopEntry> DesktopEntryIndex::entryForStartupWMClass(const QString& windowClass) const
{
    // Entries without the key hold an empty class, so an empty argument would match the first of
    // those.
    if (windowClass.isEmpty())
        return std::nullopt;
    for (const DesktopEntry& entry : m_entries) {
        if (entry.startupWMClass.compare(windowClass, Qt::CaseInsensitive) == 0)
            return entry;
    }
    return std::nullopt;
}

std::optional<DesktopEntry> DesktopEntryIndex::entryForWindowClass(const QString& instance,
                                                                   const QString& className) const
{
    // The class name is tried against all the entries before the instance name gets a turn.
    for (const QString& name : {className, instance}) {
        if (name.isEmpty())
            continue;
        for (const DesktopEntry& entry : m_entries) {
            // Ids from the scan end in the suffix because of its file filter, so
            // "org.example.Viewer.desktop" is compared as "org.example.Viewer".
            const QString base = entry.id.chopped(desktopSuffix.size());
            if (base.compare(name, Qt::CaseInsensitive) == 0)
                return entry;
        }
    }
    return std::nullopt;
}

std::optional<DesktopEntry> DesktopEntryIndex::entryForExecutable(const QString& executable) const
{
    const QString name = QFileInfo(executable).fileName();
    // Entries with a malformed Exec have an empty program name, which an empty argument would
    // match.
    if (name.isEmpty())
        return std::nullopt;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        // Only file names are compared, so the folder does not matter, but unlike window classes
        // the case does.
        if (m_programs[i] == name)
            return m_entries[i];
    }
    return std::nullopt;
}

} // namespace pierlane
