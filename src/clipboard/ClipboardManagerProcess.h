#pragma once

// Runs one helper child of the clipboard history (a run of this program's
// own executable, or curl) under hard bounds and hands back its raw output.

#include "platform/UtilityProcess.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace pierlane::ClipboardManagerProcess {

// Everything `executable` wrote to standard output, only when it exited with
// status 0 before `timeout` seconds passed, wrote at most `limit` bytes and
// `cancellation` was not cancelled; nothing otherwise. Whichever way it ends,
// the child's whole process group is killed and the child reaped. Blocks the
// calling thread: never call it on the main thread.
std::optional<QByteArray> read(const QString& executable, const QStringList& arguments, int limit, double timeout,
                               UtilityProcessCancellation& cancellation);

} // namespace pierlane::ClipboardManagerProcess
