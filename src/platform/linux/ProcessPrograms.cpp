/*
 * Lists the programs a process can be recognised by: the path of its binary first, then the first
 * argument of its command line. A source that cannot be read adds nothing, so the list may be
 * empty.
 */
#include "platform/AppGrouping.h"

#include <QFile>
#include <QFileInfo>

namespace pierlane {

QStringList processPrograms(qint64 pid)
{
    if (pid < 1)
        return {};
    QStringList programs;
    const QString folder = QStringLiteral("/proc/%1/").arg(pid);
    // Readable only for our own processes; a replaced binary reads
    // "<path> (deleted)".
    QString executable = QFileInfo(folder + QStringLiteral("exe")).symLinkTarget();
    executable.remove(QStringLiteral(" (deleted)"));
    if (!executable.isEmpty())
        programs.append(executable);
    QFile commandLine(folder + QStringLiteral("cmdline"));
    if (commandLine.open(QIODevice::ReadOnly)) {
        const QByteArray arguments = commandLine.read(4096);
        const QString first = QString::fromLocal8Bit(arguments.left(arguments.indexOf('\0')));
        // A binary /usr/bin/dash started as "sh" gives both names; identical ones are listed once.
        if (!first.isEmpty() && !programs.contains(first))
            programs.append(first);
    }
    return programs;
}

} // namespace pierlane
