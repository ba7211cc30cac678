/*
 * Builds a variable set by subtraction: two fixed lists, one of whole names and one of name
 * beginnings, feed a single test, and the merge step applies that test to its finished result.
 * Reading this process's own environment is a separate step that applies neither list, so what it
 * returns can still hold blocked names until it goes through sanitized().
 */
#include "platform/HelperEnvironment.h"

#include "platform/SessionBusAddress.h"

#include <QProcessEnvironment>

namespace pierlane {

const QStringList& HelperEnvironment::blockedNames()
{
    // Built on the first call and kept for the life of the process, so the returned reference
    // stays valid; C++ guards the initialisation against concurrent first calls.
    static const QStringList names = {
        QStringLiteral("ENV"),           QStringLiteral("BASH_ENV"),          QStringLiteral("ZDOTDIR"),
        QStringLiteral("CDPATH"),        QStringLiteral("IFS"),               QStringLiteral("SHELLOPTS"),
        QStringLiteral("BASHOPTS"),      QStringLiteral("GIT_CONFIG"),        QStringLiteral("GIT_CONFIG_GLOBAL"),
        QStringLiteral("GIT_CONFIG_SYSTEM"), QStringLiteral("GIT_CONFIG_COUNT"), QStringLiteral("GIT_SSH"),
        QStringLiteral("GIT_SSH_COMMAND"), QStringLiteral("GIT_ASKPASS"),     QStringLiteral("SSH_ASKPASS"),
        QStringLiteral("RUBYOPT"),       QStringLiteral("RUBYLIB"),           QStringLiteral("NODE_OPTIONS"),
        QStringLiteral("NODE_PATH"),     QStringLiteral("SSLKEYLOGFILE"),
    };
    return names;
}

const QStringList& HelperEnvironment::blockedPrefixes()
{
    // A name equal to a prefix matches too. PYTHON has no trailing underscore, so it covers
    // PYTHONPATH and any other name that begins with those letters.
    static const QStringList prefixes = {
        QStringLiteral("DYLD_"),      QStringLiteral("LD_"),             QStringLiteral("PYTHON"),
        QStringLiteral("PERL"),       QStringLiteral("BASH_FUNC_"),      QStringLiteral("GIT_CONFIG_KEY_"),
        QStringLiteral("GIT_CONFIG_VALUE_"),
    };
    return prefixes;
}

bool HelperEnvironment::isBlocked(const QString& name)
{
    if (blockedNames().contains(name, Qt::CaseSensitive))
        return true;
    for (const QString& prefix : blockedPrefixes()) {
        if (name.startsWith(prefix, Qt::CaseSensitive))
            return true;
    }
    return false;
}

QHash<QString, QString> HelperEnvironment::sanitized(const QHash<QString, QString>& environment,
                                                     const QHash<QString, QString>& overrides)
{
    QHash<QString, QString> result = environment;
    // insert() replaces the value of a key already there: LANG=C in the environment and LANG=de in
    // the overrides leave LANG=de.
    for (auto it = overrides.cbegin(); it != overrides.cend(); ++it)
        result.insert(it.key(), it.value());
    // Removal comes after the merge, so an override cannot bring a blocked
    // variable back.
    for (auto it = result.begin(); it != result.end();) {
        // erase() returns the entry after the removed one, so only the kept branch advances;
        // advancing in both would skip an entry or step past the end.
        if (isBlocked(it.key()))
            it = result.erase(it);
        else
            ++it;
    }
    return result;
}

QHash<QString, QString> HelperEnvironment::current()
{
    const QProcessEnvironment system = QProcessEnvironment::systemEnvironment();
    QHash<QString, QString> result;
    for (const QString& name : system.keys())
        result.insert(name, system.value(name));
    // The stand-in for a missing session bus is this process's own affair.
    if (SessionBusAddress::isPlaceholder(result.value(QString::fromLatin1(SessionBusAddress::variable))))
        result.remove(QString::fromLatin1(SessionBusAddress::variable));
    return result;
}

} // namespace pierlane
