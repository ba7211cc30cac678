/*
 * Turns the text of an association file into four maps from MIME type to desktop-file ids. Reading
 * resolves the path and loads a bounded amount, then parsing walks the lines once, with the latest
 * group header deciding which map a line goes to. Whatever does not fit is dropped line by line or
 * id by id, so one bad entry does not cost the rest.
 */
#include "platform/MimeAppsList.h"

#include "foundation/SafeFileRead.h"

#include <QFileInfo>

namespace pierlane {

namespace {

// A desktop-file id as the association files may name it: a file name that
// ends in ".desktop". Anything with a folder in it is refused, so an id can
// never lead outside the applications folders.
bool isDesktopFileId(const QString& id)
{
    static const QString suffix = QStringLiteral(".desktop");
    // The size check refuses a bare ".desktop", which has no name before the suffix.
    if (id.size() <= suffix.size() || !id.endsWith(suffix) || id.contains(QLatin1Char('/'))
        || id.startsWith(QLatin1Char('.')))
        return false;
    for (const QChar c : id) {
        if (c.isSpace() || !c.isPrint())
            return false;
    }
    return true;
}

} // namespace

MimeAppsList MimeAppsList::parse(const QByteArray& content)
{
    MimeAppsList list;
    QHash<QString, QStringList>* group = nullptr;
    for (QByteArray line : content.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        const QByteArray trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith('#'))
            continue;
        if (trimmed.startsWith('[')) {
            // Cleared before the name is looked at, so that lines under an unknown or malformed
            // header are skipped instead of landing in the previous group.
            group = nullptr;
            if (!trimmed.endsWith(']'))
                continue;
            const QByteArray name = trimmed.mid(1, trimmed.size() - 2);
            if (name == "Default Applications")
                group = &list.defaultApplications;
            else if (name == "Added Associations")
                group = &list.addedAssociations;
            else if (name == "Removed Associations")
                group = &list.removedAssociations;
            else if (name == "MIME Cache")
                group = &list.cachedAssociations;
            continue;
        }
        const qsizetype equals = trimmed.indexOf('=');
        // Zero is refused along with -1: a line starting with "=" has no type.
        if (!group || equals <= 0)
            continue;
        const QString type = QString::fromUtf8(trimmed.left(equals)).trimmed();
        if (type.isEmpty() || !type.contains(QLatin1Char('/')) || type.contains(QLatin1Char(' ')))
            continue;
        // Creates the entry if needed, so a type repeated within a group adds to its earlier ids.
        // "text/plain=a.desktop;b.desktop;a.desktop;" gives a.desktop, b.desktop; the empty piece
        // after the last semicolon fails the id check.
        QStringList& ids = (*group)[type];
        for (const QString& raw : QString::fromUtf8(trimmed.mid(equals + 1)).split(QLatin1Char(';'))) {
            const QString id = raw.trimmed();
            if (isDesktopFileId(id) && !ids.contains(id))
                ids.append(id);
        }
        // Takes back the entry made above when no id was accepted, so a type present in a map has
        // at least one id.
        if (ids.isEmpty())
            group->remove(type);
    }
    return list;
}

MimeAppsList MimeAppsList::read(const QString& path)
{
    // Follows symbolic links to the real file, and is empty when the path does not exist.
    const QString target = QFileInfo(path).canonicalFilePath();
    if (target.isEmpty())
        return {};
    const std::optional<QByteArray> content = SafeFileRead::readRegularFile(target, SafeFileRead::oneMebibyte);
    return content ? parse(*content) : MimeAppsList{};
}

} // namespace pierlane
