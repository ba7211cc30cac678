/*
 * Writes, reads back and removes the desktop entry that starts the executable at login. The file
 * itself is the record of the registration: status() parses it anew on each call and compares its
 * Exec value with what execValue() makes of the current path, so writing and checking have to go
 * through the same function. registerItem() asks status() first, just to learn whether the
 * executable can be run, and then replaces the entry.
 */
#include "platform/linux/AutostartLoginItem.h"

#include "foundation/AtomicFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>

#include <algorithm>

namespace pierlane {

namespace {

const QString entryName = QStringLiteral("pierlane.desktop");

// The keys of the [Desktop Entry] group, values as written (escapes kept).
QHash<QString, QString> desktopEntryKeys(const QByteArray& text)
{
    QHash<QString, QString> keys;
    bool inEntry = false;
    for (const QByteArray& rawLine : text.split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            // Each header sets this anew, so another group, such as a desktop action with an Exec
            // of its own, is skipped.
            inEntry = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // indexOf() gives -1 for a line without '=' and 0 for one with an empty key; neither is an
        // assignment.
        if (!inEntry || equals <= 0)
            continue;
        const QString key = line.left(equals).trimmed();
        if (!keys.contains(key)) // the first occurrence counts
            keys.insert(key, line.mid(equals + 1).trimmed());
    }
    return keys;
}

} // namespace

// With an empty `executablePath` the application object has to exist already, since
// applicationFilePath() depends on it.
AutostartLoginItem::AutostartLoginItem(const QString& executablePath, const QString& autostartFolder)
    : m_executable(executablePath.isEmpty() ? QCoreApplication::applicationFilePath() : executablePath)
    , m_folder(autostartFolder.isEmpty()
                   ? QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart")
                   : autostartFolder)
{
}

QString AutostartLoginItem::entryPath() const
{
    return QDir(m_folder).filePath(entryName);
}

// The string escapes come last so that they also double the backslashes which the quoting added:
// /opt/a$b is first quoted as "/opt/a\$b" and then written as "/opt/a\\$b". A path without
// reserved characters or '%', such as /usr/bin/app, comes out unchanged.
QString AutostartLoginItem::execValue(const QString& program)
{
    // Reserved characters of the Exec key: an argument holding one is quoted.
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    QString argument = program;
    const bool needsQuotes = std::any_of(program.begin(), program.end(), [](QChar c) { return reserved.contains(c); });
    if (needsQuotes) {
        QString quoted = QStringLiteral("\"");
        for (QChar c : program) {
            // These four keep a special meaning inside double quotes; for the other reserved
            // characters the quotes are enough.
            if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
                quoted += QLatin1Char('\\');
            quoted += c;
        }
        quoted += QLatin1Char('"');
        argument = quoted;
    }
    argument.replace(QLatin1Char('%'), QStringLiteral("%%")); // '%' starts a field code
    // The value is a string first: its own escapes apply before the quoting.
    QString value;
    for (QChar c : argument) {
        switch (c.unicode()) {
        case '\\': value += QStringLiteral("\\\\"); break;
        case '\n': value += QStringLiteral("\\n"); break;
        case '\t': value += QStringLiteral("\\t"); break;
        case '\r': value += QStringLiteral("\\r"); break;
        default: value += c;
        }
    }
    return value;
}

QByteArray AutostartLoginItem::entryText(const QString& executable)
{
    QString text;
    text += QStringLiteral("[Desktop Entry]\n");
    text += QStringLiteral("Type=Application\n");
    text += QStringLiteral("Name=PierLane\n");
    text += QStringLiteral("Comment=Starts PierLane when you log in\n");
    text += QStringLiteral("Exec=") + execValue(executable) + QLatin1Char('\n');
    text += QStringLiteral("Terminal=false\n");
    text += QStringLiteral("NoDisplay=true\n");
    text += QStringLiteral("X-GNOME-Autostart-enabled=true\n");
    return text.toUtf8();
}

LoginItemStatus AutostartLoginItem::status() const
{
    const QFileInfo executable(m_executable);
    // Checked before the entry, so a missing or non-executable program gives notFound even when an
    // entry for it exists.
    if (!executable.isFile() || !executable.isExecutable())
        return LoginItemStatus::notFound;
    QFile file(entryPath());
    if (!file.open(QIODevice::ReadOnly))
        return LoginItemStatus::notRegistered;
    const QHash<QString, QString> keys = desktopEntryKeys(file.read(64 * 1024));
    // Both sides are in escaped form, because desktopEntryKeys() leaves the escapes in. An entry
    // written for another path, for instance before the executable was moved, does not count as
    // ours.
    const bool ours = keys.value(QStringLiteral("Exec")) == execValue(m_executable);
    // A missing key reads as an empty string, so an entry without Hidden or the autostart key
    // counts as switched on.
    const bool hidden = keys.value(QStringLiteral("Hidden")) == QLatin1String("true");
    const bool switchedOff = keys.value(QStringLiteral("X-GNOME-Autostart-enabled")) == QLatin1String("false");
    return ours && !hidden && !switchedOff ? LoginItemStatus::enabled : LoginItemStatus::notRegistered;
}

std::optional<QString> AutostartLoginItem::registerItem()
{
    // Every other status goes on to the write, so an entry that is hidden, switched off or made
    // for another path is replaced by an enabled one.
    if (status() == LoginItemStatus::notFound)
        return QStringLiteral("The application %1 could not be found.").arg(m_executable);
    if (!QDir().mkpath(m_folder))
        return QStringLiteral("Could not create the folder %1.").arg(m_folder);
    const FileStatus written = AtomicFile::write(entryPath(), entryText(m_executable));
    if (!written)
        return written.error;
    return std::nullopt;
}

std::optional<QString> AutostartLoginItem::unregisterItem()
{
    QFile file(entryPath());
    // exists() follows links and is false for a dangling one; isSymLink() catches that case so the
    // link is removed too. With nothing there, the removal counts as done.
    if (!QFileInfo(file).exists() && !QFileInfo(file).isSymLink())
        return std::nullopt;
    if (!file.remove())
        return QStringLiteral("Could not remove %1: %2").arg(entryPath(), file.errorString());
    return std::nullopt;
}

} // namespace pierlane
