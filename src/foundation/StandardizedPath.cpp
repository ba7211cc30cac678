/*
 * Turns a path into an absolute form by resolving its longest existing prefix through the file
 * system and appending the remaining components as text. A scope publishes its own hash through a
 * thread-local pointer, and lookups on that thread consult the hash before the file system. With
 * no scope alive nothing is remembered.
 */
#include "foundation/StandardizedPath.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace pierlane {

namespace {

// The answers of the outermost scope alive on this thread.
thread_local QHash<QString, QString>* standardizedAnswers = nullptr;

QString resolvedStandardizedPath(const QString& path);

} // namespace

StandardizedPathScope::StandardizedPathScope()
{
    if (!standardizedAnswers) {
        standardizedAnswers = &m_answers;
        m_outermost = true;
    }
}

StandardizedPathScope::~StandardizedPathScope()
{
    // Only the scope that set the pointer clears it: the pointer refers to that scope's member,
    // while an ending inner scope must leave it in use.
    if (m_outermost)
        standardizedAnswers = nullptr;
}

QString standardizedPath(const QString& path)
{
    if (!standardizedAnswers)
        return resolvedStandardizedPath(path);
    const auto known = standardizedAnswers->constFind(path);
    if (known != standardizedAnswers->constEnd())
        return *known;
    const QString answer = resolvedStandardizedPath(path);
    standardizedAnswers->insert(path, answer);
    return answer;
}

namespace {

QString resolvedStandardizedPath(const QString& path)
{
    QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // cleanPath keeps ".." above the root; the root's parent is the root.
    while (clean.startsWith(QLatin1String("/../")))
        clean.remove(0, 3);
    if (clean == QLatin1String("/.."))
        clean = QStringLiteral("/");

    const QStringList parts = clean.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // With only /a existing, /a/b/c is tried as /a/b/c, then /a/b, then /a, whose canonical path
    // gets /b/c appended.
    for (qsizetype count = parts.size(); count > 0; --count) {
        const QString prefix = QLatin1Char('/') + parts.first(count).join(QLatin1Char('/'));
        const QString canonical = QFileInfo(prefix).canonicalFilePath();
        if (canonical.isEmpty())
            continue;
        const QStringList rest = parts.sliced(count);
        if (rest.isEmpty())
            return canonical;
        // A prefix that resolves to the root contributes nothing, or the result would start with
        // two slashes.
        return (canonical == QLatin1String("/") ? QString() : canonical) + QLatin1Char('/') + rest.join(QLatin1Char('/'));
    }
    return clean;
}

} // namespace

} // namespace pierlane
