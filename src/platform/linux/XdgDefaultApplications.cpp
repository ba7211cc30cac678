/*
 * Finds the desktop entry that starts the user's application for a role. Most roles go by a MIME
 * type through the mimeapps lists, the terminal by the program its alternative link leads to, and
 * the startup settings by a list of known ids. Each candidate has to pass startable(), and a
 * fallback file is tried when nothing else is found. Answers and parsed lists are cached in the
 * object, and resolveAhead() can work the answers out on a thread, which the next entryPath()
 * collects.
 */
#include "platform/linux/XdgDefaultApplications.h"

#include "platform/DesktopEntryIndex.h"
#include "platform/MimeAppsList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <sys/stat.h>

namespace pierlane {

namespace {

// An entry that asks for a terminal counts as startable only when this program is found.
const QString terminalProgram = QStringLiteral("x-terminal-emulator");

// The desktops' own settings of the applications started at login, by their
// desktop-file ids.
const QStringList startupSettingsIds{
    QStringLiteral("gnome-session-properties.desktop"), QStringLiteral("mate-session-properties.desktop"),
    QStringLiteral("xfce-session-settings.desktop"),    QStringLiteral("xfce4-session-settings.desktop"),
    QStringLiteral("lxqt-config-session.desktop"),      QStringLiteral("kcm_autostart.desktop"),
    QStringLiteral("cinnamon-settings-startup.desktop"), QStringLiteral("lxsession-edit.desktop"),
};

// An empty list on either side gives false, so without a current desktop no name matches.
bool namesAny(const QStringList& listed, const QStringList& desktops)
{
    for (const QString& desktop : desktops) {
        if (listed.contains(desktop, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// The places a desktop-file id may live below an applications folder:
// "foo-bar.desktop" is foo-bar.desktop, or bar.desktop in a folder foo.
QStringList candidateFiles(const QString& folder, const QString& id)
{
    QStringList files{folder + QLatin1Char('/') + id};
    // "a-b-c.desktop" gives itself, a/b-c.desktop and a-b/c.desktop: the split is one folder deep,
    // at each dash in turn. An id that starts with a dash gives only the plain name.
    for (qsizetype dash = id.indexOf(QLatin1Char('-')); dash > 0; dash = id.indexOf(QLatin1Char('-'), dash + 1))
        files.append(folder + QLatin1Char('/') + id.left(dash) + QLatin1Char('/') + id.mid(dash + 1));
    return files;
}

// A terminal wrapper's name holds the name of the terminal it starts:
// lxterm and koi8rxterm start xterm, gnome-terminal.wrapper starts
// gnome-terminal.
bool wraps(const QString& wrapper, const QString& program)
{
    // Every name ends with the empty string, so an empty program has to be ruled out before the
    // comparison.
    if (program.isEmpty() || wrapper == program)
        return false;
    return wrapper.endsWith(program) || wrapper.startsWith(program + QLatin1Char('.'))
        || wrapper.startsWith(program + QLatin1Char('-'));
}

} // namespace

XdgDefaultApplications::Environment XdgDefaultApplications::Environment::system()
{
    Environment environment;
    environment.configHome = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    environment.configFolders = DesktopEntryIndex::absoluteFolders(qEnvironmentVariable("XDG_CONFIG_DIRS"));
    if (environment.configFolders.isEmpty())
        environment.configFolders = {QStringLiteral("/etc/xdg")};
    environment.applicationFolders = DesktopEntryIndex::applicationFolders();
    // "ubuntu:GNOME" gives two names, and their order later ranks the desktops' own mimeapps
    // files.
    environment.currentDesktops = qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    environment.terminalAlternative = QStringLiteral("/etc/alternatives/x-terminal-emulator");
    for (DefaultApplicationRole role : allDefaultApplicationRoles())
        environment.fallbacks.insert(role, gnomeDesktopEntry(role));
    return environment;
}

XdgDefaultApplications::XdgDefaultApplications(Environment environment)
    : m_environment(std::move(environment))
{
}

void XdgDefaultApplications::resolveAhead()
{
    // Does nothing while a result is waiting or once an answer is known. Destroying the object
    // before the thread is done waits for it, as the future comes from std::async. An
    // installedEntries function in the environment is called on that thread and has to allow it.
    if (m_ahead.valid() || !m_answers.isEmpty())
        return;
    // A copy of its own on the thread: the caches of this one stay the main
    // thread's.
    m_ahead = std::async(std::launch::async, [environment = m_environment] {
        const XdgDefaultApplications applications(environment);
        QHash<DefaultApplicationRole, QString> answers;
        for (DefaultApplicationRole role : allDefaultApplicationRoles())
            answers.insert(role, applications.entryPath(role));
        return answers;
    });
}

QString XdgDefaultApplications::entryPath(DefaultApplicationRole role) const
{
    // Waits if the thread is still at work. get() leaves the future invalid, so the answers are
    // taken over once and later calls go straight to the cache.
    if (m_ahead.valid())
        m_answers.insert(m_ahead.get());
    const auto known = m_answers.constFind(role);
    if (known != m_answers.constEnd())
        return *known;
    const QString path = resolve(role);
    // An empty path is kept as well: a role without an application is not searched again, and one
    // installed later is not noticed by this object.
    m_answers.insert(role, path);
    return path;
}

QString XdgDefaultApplications::resolve(DefaultApplicationRole role) const
{
    std::optional<DesktopEntry> entry;
    switch (role) {
    case DefaultApplicationRole::fileManager:
        entry = applicationFor(QStringLiteral("inode/directory"));
        break;
    case DefaultApplicationRole::webBrowser:
        entry = applicationFor(QStringLiteral("x-scheme-handler/https"));
        // Only when nothing startable handles https.
        if (!entry)
            entry = applicationFor(QStringLiteral("x-scheme-handler/http"));
        break;
    case DefaultApplicationRole::textEditor:
        entry = applicationFor(QStringLiteral("text/plain"));
        break;
    case DefaultApplicationRole::terminal:
        entry = terminalEmulator();
        break;
    case DefaultApplicationRole::calendar:
        entry = applicationFor(QStringLiteral("text/calendar"));
        break;
    case DefaultApplicationRole::startupSettings:
        entry = startupSettings();
        break;
    }
    if (entry)
        return entry->filePath;
    const QString fallback = m_environment.fallbacks.value(role);
    if (fallback.isEmpty())
        return {};
    // The fallback is a file path, not an id, and has to pass the same check, so an entry whose
    // program is missing gives an empty answer.
    const std::optional<DesktopEntry> installed = DesktopEntry::read(fallback);
    return installed && startable(*installed) ? fallback : QString();
}

QList<XdgDefaultApplications::AssociationFile> XdgDefaultApplications::associationFiles() const
{
    QStringList names;
    // With ubuntu and GNOME as desktops the names are ubuntu-mimeapps.list, gnome-mimeapps.list
    // and mimeapps.list, most important first.
    for (const QString& desktop : m_environment.currentDesktops)
        names.append(desktop.toLower() + QStringLiteral("-mimeapps.list"));
    names.append(QStringLiteral("mimeapps.list"));

    QList<AssociationFile> files;
    const auto addFolder = [&](const QString& folder, bool dataFolder) {
        if (folder.isEmpty())
            return;
        for (const QString& name : std::as_const(names))
            files.append({dataFolder, folder, name});
        if (dataFolder) {
            files.append({true, folder, QStringLiteral("defaults.list")});
            files.append({true, folder, QStringLiteral("mimeinfo.cache")});
        }
    };
    // The order of these calls is the order of importance that applicationFor() relies on: all
    // files of one folder come before those of the next, and the user's own folder leads.
    addFolder(m_environment.configHome, false);
    for (const QString& folder : m_environment.configFolders)
        addFolder(folder, false);
    for (const QString& folder : m_environment.applicationFolders)
        addFolder(folder, true);
    return files;
}

const QList<MimeAppsList>& XdgDefaultApplications::associationLists() const
{
    // Read at the first question and kept, so later changes to the files are not seen by this
    // object.
    if (!m_lists) {
        const QList<AssociationFile> files = associationFiles();
        QList<MimeAppsList> lists;
        lists.reserve(files.size());
        for (const AssociationFile& file : files)
            lists.append(MimeAppsList::read(file.folder + QLatin1Char('/') + file.name));
        m_lists = std::move(lists);
    }
    return *m_lists;
}

std::optional<DesktopEntry> XdgDefaultApplications::applicationFor(const QString& mimeType) const
{
    const QList<MimeAppsList>& lists = associationLists();

    // The defaults named for the type, most important file first.
    for (const MimeAppsList& list : std::as_const(lists)) {
        // An id that is not installed or cannot be started is passed over for the next one.
        // Removed associations do not count against a default.
        for (const QString& id : list.defaultApplications.value(mimeType)) {
            std::optional<DesktopEntry> entry = entryForId(id);
            if (entry && startable(*entry))
                return entry;
        }
    }
    // Then the associations, without those a file of the same or more
    // importance removed.
    QStringList removed;
    for (const MimeAppsList& list : std::as_const(lists)) {
        // Added before this file's own associations are looked at, so an id that a file both adds
        // and removes is dropped. A removal further down does not reach back to a file already
        // passed.
        removed += list.removedAssociations.value(mimeType);
        QStringList ids = list.addedAssociations.value(mimeType);
        ids += list.cachedAssociations.value(mimeType);
        for (const QString& id : std::as_const(ids)) {
            if (removed.contains(id))
                continue;
            std::optional<DesktopEntry> entry = entryForId(id);
            if (entry && startable(*entry))
                return entry;
        }
    }
    return std::nullopt;
}

std::optional<DesktopEntry> XdgDefaultApplications::terminalEmulator() const
{
    if (m_environment.terminalAlternative.isEmpty())
        return std::nullopt;
    // Follows every link to the real program; empty when the link is missing or leads nowhere.
    const QString target = QFileInfo(m_environment.terminalAlternative).canonicalFilePath();
    if (target.isEmpty())
        return std::nullopt;
    const QString targetName = QFileInfo(target).fileName();
    // Most programs are not the terminal: one stat tells them apart, before
    // the path walk that resolves each link on the way.
    struct stat targetFile {};
    const bool targetRead = ::stat(QFile::encodeName(target).constData(), &targetFile) == 0;
    const auto isTarget = [&](const QString& found) {
        struct stat file {};
        // A different device or inode settles it as no match. Equal ones do not settle it, as two
        // hard links share an inode under different paths, and a failed stat settles nothing; both
        // go on to the path comparison.
        if (targetRead && ::stat(QFile::encodeName(found).constData(), &file) == 0
            && (file.st_dev != targetFile.st_dev || file.st_ino != targetFile.st_ino))
            return false;
        return QFileInfo(found).canonicalFilePath() == target;
    };

    const DesktopEntryIndex index = m_environment.installedEntries
        ? m_environment.installedEntries()
        : DesktopEntryIndex::scan(m_environment.applicationFolders);
    // Two weaker matches, used only when no entry starts the target itself: the first entry whose
    // program has the target's file name, then the one whose program name the target wraps.
    std::optional<DesktopEntry> sameName;
    std::optional<DesktopEntry> wrapped;
    qsizetype wrappedLength = 0;
    for (const DesktopEntry& entry : index.entries()) {
        if (!startable(entry))
            continue;
        QStringList programs{entry.tryExec};
        if (const std::optional<QStringList> arguments = expandExec(entry); arguments && !arguments->isEmpty())
            programs.append(arguments->first());
        for (const QString& name : std::as_const(programs)) {
            if (name.isEmpty())
                continue;
            const QString found = program(name);
            if (!found.isEmpty() && isTarget(found))
                return entry;
            const QString fileName = QFileInfo(name).fileName();
            if (fileName == targetName && !sameName)
                sameName = entry;
            // The longest wrapped name wins: for koi8rxterm, "xterm" with 5 letters beats "term"
            // with 4. Between equal lengths the earlier entry stays. The category keeps out
            // programs whose name merely happens to fit.
            if (entry.categories.contains(QStringLiteral("TerminalEmulator")) && wraps(targetName, fileName)
                && fileName.size() > wrappedLength) {
                wrapped = entry;
                wrappedLength = fileName.size();
            }
        }
    }
    return sameName ? sameName : wrapped;
}

std::optional<DesktopEntry> XdgDefaultApplications::entryForId(const QString& id) const
{
    // The first folder that holds the id decides, as in the index; a file
    // there that is no entry is passed over.
    for (const QString& folder : m_environment.applicationFolders) {
        for (const QString& file : candidateFiles(folder, id)) {
            const std::optional<QByteArray> content = DesktopEntry::readContent(file);
            if (!content)
                continue;
            // Hidden stands for a deleted entry, so the search ends here rather than find the same
            // id in a less important folder.
            if (DesktopEntry::declaresHidden(*content))
                return std::nullopt;
            std::optional<DesktopEntry> entry = DesktopEntry::parse(*content, file);
            if (!entry)
                continue;
            // The file may lie in a subfolder, so the entry gets the id it was asked for by.
            entry->id = id;
            return entry;
        }
    }
    return std::nullopt;
}

std::optional<DesktopEntry> XdgDefaultApplications::startupSettings() const
{
    for (const QString& id : startupSettingsIds) {
        std::optional<DesktopEntry> entry = entryForId(id);
        // The flag admits entries that isRegularApplication() would turn down, as long as they are
        // applications and not hidden.
        if (entry && startable(*entry, true))
            return entry;
    }
    return std::nullopt;
}

bool XdgDefaultApplications::startable(const DesktopEntry& entry, bool hiddenFromMenus) const
{
    // The condition picks one of two tests: the type and hidden flag alone, or the index's full
    // rule for regular applications.
    if (hiddenFromMenus ? entry.type != QLatin1String("Application") || entry.hidden
                        : !DesktopEntryIndex::isRegularApplication(entry))
        return false;
    // With no current desktop, an entry limited to certain desktops is refused, while one that
    // only excludes some passes.
    if (!entry.onlyShowIn.isEmpty() && !namesAny(entry.onlyShowIn, m_environment.currentDesktops))
        return false;
    if (namesAny(entry.notShowIn, m_environment.currentDesktops))
        return false;
    if (!entry.tryExec.isEmpty() && program(entry.tryExec).isEmpty())
        return false;
    // A command line that cannot be expanded, expands to nothing or names a program that is not
    // found rules the entry out, even if its TryExec was found.
    const std::optional<QStringList> arguments = expandExec(entry);
    if (!arguments || arguments->isEmpty() || program(arguments->first()).isEmpty())
        return false;
    return !entry.terminal || !program(terminalProgram).isEmpty();
}

QString XdgDefaultApplications::program(const QString& name) const
{
    // A name with a slash is taken as a path and must be absolute; "bin/tool" gives an empty
    // answer, as it would depend on the working directory.
    if (name.contains(QLatin1Char('/'))) {
        const QFileInfo file(name);
        return file.isAbsolute() && file.isFile() && file.isExecutable() ? file.absoluteFilePath() : QString();
    }
    // With an empty search path Qt looks through $PATH.
    return QStandardPaths::findExecutable(name, m_environment.searchPath);
}

} // namespace pierlane
