#pragma once

// The environment every helper process starts with: this process's own
// environment plus a caller's overrides, minus each variable that could make
// a shell, an interpreter, the dynamic loader or a version-control tool load
// or run something the caller did not ask for.

#include <QHash>
#include <QString>
#include <QStringList>

namespace pierlane {

struct HelperEnvironment {
    // Exact names removed (case-sensitive).
    static const QStringList& blockedNames();
    // Name beginnings removed (case-sensitive).
    static const QStringList& blockedPrefixes();

    static bool isBlocked(const QString& name);

    // `environment` merged with `overrides` (an override wins), then every
    // blocked entry removed; nothing is added. Pure; callable from any thread.
    static QHash<QString, QString> sanitized(const QHash<QString, QString>& environment,
                                             const QHash<QString, QString>& overrides = {});

    // This process's environment as it is now, as the session gave it: the
    // stand-in for a missing session bus (SessionBusAddress) is left out,
    // so a program started for the user looks for a bus its own way.
    static QHash<QString, QString> current();
};

} // namespace pierlane
