/*
 * Finds the default browser by putting the question to two command-line tools in turn. query()
 * goes through ask() for each, which locates the program, captures its output and lets desktopId()
 * check the text. A tool that is missing, fails or answers with something unusable counts the
 * same, and the next one is tried. Each tool gets the full time-out for itself, so the waits can
 * add up.
 */
#include "widgets/utility/DesktopDefaultBrowser.h"

#include "platform/UtilityProcess.h"

#include <QStandardPaths>

namespace pierlane::DesktopDefaultBrowser {

std::optional<QString> desktopId(const QString& output)
{
    const QString line = output.section(QLatin1Char('\n'), 0, 0).trimmed();
    static const QString suffix = QStringLiteral(".desktop");
    // The length test refuses a bare ".desktop", which has the suffix but no name before it.
    if (line.size() <= suffix.size() || !line.endsWith(suffix) || line.contains(QLatin1Char('/')))
        return std::nullopt;
    // Trimming took only the outer spaces; one inside, as in "my browser.desktop", makes the whole
    // answer unusable.
    for (const QChar c : line) {
        if (c.isSpace() || !c.isPrint())
            return std::nullopt;
    }
    return line;
}

namespace {

std::optional<QString> ask(UtilityProcessLifetime& captures, const QString& tool, const QStringList& arguments,
                           const QStringList& searchPath, double timeout)
{
    const QString program = QStandardPaths::findExecutable(tool, searchPath);
    if (program.isEmpty())
        return std::nullopt;
    // One of the kit's short captures, so that it ends with the others when
    // the kit stops (at quit) instead of holding the quit up.
    const std::optional<QString> output = UtilityProcessSnapshot::output(captures, program, arguments, timeout);
    if (!output)
        return std::nullopt;
    return desktopId(*output);
}

} // namespace

QString query(UtilityProcessLifetime& captures, const QStringList& searchPath, double timeout)
{
    if (const std::optional<QString> id = ask(captures, QStringLiteral("xdg-settings"),
                                              {QStringLiteral("get"), QStringLiteral("default-web-browser")},
                                              searchPath, timeout))
        return *id;
    if (const std::optional<QString> id = ask(captures, QStringLiteral("xdg-mime"),
                                              {QStringLiteral("query"), QStringLiteral("default"),
                                               QStringLiteral("x-scheme-handler/https")},
                                              searchPath, timeout))
        return *id;
    return {};
}

} // namespace pierlane::DesktopDefaultBrowser
