#pragma once

// The desktop entries that stand in for the few applications the dock names
// by default (the default pinned apps, the system Dock mirror, starter
// profiles). This is the only place these paths are written down.

#include <QString>

namespace pierlane::PlatformApps {

QString finder();   // the default file manager
QString safari();   // the default web browser
QString notes();    // the default text editor
QString terminal(); // the terminal emulator
QString calendar(); // the calendar application
QString reminders(); // the calendar application too: it keeps the tasks

} // namespace pierlane::PlatformApps
