#pragma once

// What the clipboard probe programs share: the history service as the
// application builds it on the X display of $DISPLAY (the X11 clipboard, the
// user's defaults file the tests write the switches to, the history store of
// the XDG folders in the environment, `executable` as the watching child),
// and the one-line answers they give on standard output.

#include "clipboard/ClipboardManagerCache.h"
#include "clipboard/ClipboardManagerProcess.h"
#include "clipboard/ClipboardManagerService.h"
#include "platform/linux/SettingsUserDefaults.h"
#include "platform/linux/X11Pasteboard.h"

#include <QByteArray>
#include <QString>

#include <cstdio>

namespace pierlane::probe {

inline void answer(const QByteArray& line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

inline ClipboardManagerServiceEnvironment serviceEnvironment(X11Pasteboard& pasteboard, SettingsUserDefaults& defaults,
                                                             const QString& executable)
{
    ClipboardManagerServiceEnvironment environment;
    environment.defaults = &defaults;
    if (const std::optional<QString> folder = ClipboardManagerCache::standardDirectory())
        environment.cache = std::make_shared<ClipboardManagerCache>(*folder);
    environment.pasteboard = &pasteboard;
    environment.executable = executable;
    // As in the application: one watching child reads every copy.
    environment.watchInChild = true;
    // A loaded test machine starts a Qt child slowly: a child run for one
    // copy gets more than the application's one second.
    environment.readSnapshot = [](const QString& program, const QStringList& childArguments, int limit, double,
                                  UtilityProcessCancellation& token) {
        return ClipboardManagerProcess::read(program, childArguments, limit, 20.0, token);
    };
    return environment;
}

} // namespace pierlane::probe
