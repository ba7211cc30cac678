#pragma once

// The "--stress-dock", "--stress-notch" and "--stress-settings" modes: each
// stress probe over the session's backends, with a preview store that reads
// and writes no configuration. Each answers the run's exit status.

#include <QUrl>

namespace pierlane {

enum class StressProbeKind { dock, notch, settings };

int stressProbeMode(int argc, char* argv[], StressProbeKind kind, const QUrl& output);

} // namespace pierlane
