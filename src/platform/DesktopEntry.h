#pragma once

// An application as the desktop describes it: the [Desktop Entry] group of a
// .desktop file, read into a value, and its Exec line turned into an argument
// list to start it with (never a command line for a shell).

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace pierlane {

struct DesktopEntry {
    QString filePath;         // absolute path of the .desktop file
    QString id;               // desktop-file id ("org.gnome.Nautilus.desktop")
    QString type;             // "Application", "Link", "Directory", ...
    QString name;             // localized for the messages locale
    QString genericName;      // localized for the messages locale
    QString icon;             // icon name or absolute path
    QString exec;             // Exec with the string escapes decoded, quoting kept
    QString tryExec;
    QString workingDirectory; // the Path key
    bool terminal = false;
    bool noDisplay = false;
    bool hidden = false;
    QString startupWMClass;
    QStringList onlyShowIn;
    QStringList notShowIn;
    QStringList categories;   // "System", "TerminalEmulator", ...

    bool operator==(const DesktopEntry&) const = default;

    // The entry in `content`, or nothing when the file is malformed, has no
    // [Desktop Entry] group as its first group, lacks Type or Name, or is an
    // application without Exec. `filePath` is kept as the entry's location and
    // its file name becomes the id (the index sets the full desktop-file id).
    // Localized keys are picked for `locale` ("de_DE.UTF-8@euro"); by default
    // the messages locale of the environment.
    static std::optional<DesktopEntry> parse(const QByteArray& content, const QString& filePath,
                                             const QString& locale = messagesLocale());

    // Reads and parses the file at `filePath`. A symbolic link is resolved
    // first (installed entries are often links); the target must be a regular
    // file of modest size.
    static std::optional<DesktopEntry> read(const QString& filePath, const QString& locale = messagesLocale());
    // The bytes of an installed entry file: what a link names must still be
    // a regular file, and no larger than an entry can be.
    static std::optional<QByteArray> readContent(const QString& filePath);

    // Whether the file's [Desktop Entry] group says Hidden=true. Such a file
    // deletes its id even when it carries nothing else, so it is looked at
    // apart from parse().
    static bool declaresHidden(const QByteArray& content);

    // LC_ALL, else LC_MESSAGES, else LANG: the first one set.
    static QString messagesLocale();

    // The locale suffixes tried for a localized key, best first:
    // lang_COUNTRY@MODIFIER, lang_COUNTRY, lang@MODIFIER, lang (the encoding
    // is ignored; "C" and "POSIX" have none).
    static QStringList localeSuffixes(const QString& locale);
};

// The argument list that starts `entry` with `targets` (absolute file paths or
// URLs), or nothing when the Exec line is malformed: an unknown field code, a
// reserved character outside double quotes, a field code inside quotes, an
// unterminated quote, %F/%U/%i not standing alone, or nothing left to run.
//
// %f and %u take only the first usable target; a caller that wants one
// process per file launches once per target. %f and %F take local files
// (file: URLs are converted, other URLs skipped); %u and %U pass targets as
// given. %i becomes "--icon" and the icon when there is one, %c the localized
// name, %k the entry's file, %% a percent sign; the deprecated %d %D %n %N %v
// %m are dropped. An argument made only of field codes that expand to nothing
// disappears.
std::optional<QStringList> expandExec(const DesktopEntry& entry, const QStringList& targets = {});

} // namespace pierlane
