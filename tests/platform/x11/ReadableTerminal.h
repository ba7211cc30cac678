#pragma once

// A terminal whose text a recogniser reads back for sure: two lines, black
// on white, large, at the top-left corner of the screen; its shell then
// waits so that the window stays.

#include "platform/x11/XServer.h"

#include <QProcess>
#include <QString>
#include <QStringList>

namespace pierlane::testsupport {

inline const QString readableTerminalFirstLine = QStringLiteral("Harbour lights");
inline const QString readableTerminalSecondLine = QStringLiteral("Seven quiet pelicans");

// Starts it on `server` into `terminal`; whether it started.
inline bool startReadableTerminal(QProcess& terminal, const XServer& server)
{
    terminal.setProcessEnvironment(server.environment());
    terminal.start(QStringLiteral("xterm"),
                   {QStringLiteral("-geometry"), QStringLiteral("40x4+0+0"), QStringLiteral("-fa"),
                    QStringLiteral("DejaVu Sans Mono"), QStringLiteral("-fs"), QStringLiteral("22"),
                    QStringLiteral("-bg"), QStringLiteral("white"), QStringLiteral("-fg"), QStringLiteral("black"),
                    QStringLiteral("-e"), QStringLiteral("sh"), QStringLiteral("-c"),
                    QStringLiteral("printf '%1\\n%2'; sleep 600")
                        .arg(readableTerminalFirstLine, readableTerminalSecondLine)});
    return terminal.waitForStarted(10'000);
}

} // namespace pierlane::testsupport
