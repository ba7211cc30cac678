#pragma once

// The test's pointer and keyboard on its private X server: xdotool, run on
// that server's display.

#include "platform/x11/XServer.h"

#include <QPoint>
#include <QProcess>
#include <QStringList>

namespace pierlane::testsupport {

// True when xdotool ran `arguments` and succeeded.
inline bool runXdotool(const XServer& server, const QStringList& arguments)
{
    QProcess process;
    process.setProcessEnvironment(server.environment());
    process.start(QStringLiteral("xdotool"), arguments);
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// The arguments that bring the pointer to `point` as a mouse moves it (a
// warp alone reports no motion) and click its first button there.
inline QStringList clickAt(const QPoint& point)
{
    return {QStringLiteral("mousemove"), QString::number(point.x() - 2), QString::number(point.y()),
            QStringLiteral("mousemove"), QString::number(point.x()),     QString::number(point.y()),
            QStringLiteral("click"),     QStringLiteral("1")};
}

} // namespace pierlane::testsupport
