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

// The arguments that press the first button at `from`, move the pointer in
// 30 steps to `to`, nudge it there (a drop target answers a position only
// after it has seen one) and release it: a drag as a hand makes it.
inline QStringList dragWithPointer(const QPoint& from, const QPoint& to)
{
    QStringList script{QStringLiteral("mousemove"), QString::number(from.x()), QString::number(from.y()),
                       QStringLiteral("sleep"), QStringLiteral("0.3"), QStringLiteral("mousedown"),
                       QStringLiteral("1"), QStringLiteral("sleep"), QStringLiteral("0.2")};
    const int steps = 30;
    for (int i = 1; i <= steps; ++i) {
        const QPoint at = from + (to - from) * i / steps;
        script << QStringLiteral("mousemove") << QString::number(at.x()) << QString::number(at.y())
               << QStringLiteral("sleep") << QStringLiteral("0.05");
    }
    for (const QPoint& nudge : {QPoint(3, 2), QPoint(0, 0)}) {
        script << QStringLiteral("sleep") << QStringLiteral("0.3") << QStringLiteral("mousemove")
               << QString::number(to.x() + nudge.x()) << QString::number(to.y() + nudge.y());
    }
    script << QStringLiteral("sleep") << QStringLiteral("0.5") << QStringLiteral("mouseup") << QStringLiteral("1");
    return script;
}

} // namespace pierlane::testsupport
