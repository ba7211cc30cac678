#pragma once

// The command-line permission report: one line of JSON on standard output
// that names the running copy of the application (path, desktop-file ID,
// version, code identity) beside what the session reports for its privacy
// permissions and the dock's placement preferences. Runs before any
// application object exists, prompts for nothing and waits for no callback
// beyond the short reads of the providers.

#include "dock/visibility/DockBehaviorPreferences.h"
#include "platform/PermissionProvider.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace pierlane {

class ScreenCapture;

namespace PermissionDiagnostics {

// Where the report's values come from. The composition root fills it with
// the session's backends; tests hand in their own.
struct Sources {
    // The running executable's path as the system gives it (raw bytes);
    // nothing when it cannot be found.
    std::function<std::optional<QByteArray>()> executablePath;
    QString bundleID;
    QString version;
    QString build;
    std::shared_ptr<PermissionProvider> permissions;
    std::shared_ptr<ScreenCapture> screenCapture;
    std::function<int()> displayCount;
    std::function<DockBehaviorPreferences()> preferences;
    // Writes the finished report; false when it could not be written whole.
    std::function<bool(const QByteArray& line)> write;
    // Says why the report failed (standard error).
    std::function<void(const QByteArray& sentence)> complain;
};

// The report object, or the reason it cannot be built.
struct Report {
    QJsonObject object;
    QString failure; // empty when the object is complete
};

// The code identity of the executable at `path`: "path=<path>
// sha256=<lower-case hex of its file>", or "unavailable" when the file
// cannot be read.
QString codeIdentity(const QString& path);

// Reads every source once. The access states are the monitor's words; the
// microphone never reads "limited".
Report build(const Sources& sources);

// Builds and writes the report. 0 when it was written; otherwise one
// sentence goes to `complain` and the answer is non-zero.
int run(const Sources& sources);

// The standard output and standard error writers the process uses.
bool writeStandardOutput(const QByteArray& line);
void writeStandardError(const QByteArray& sentence);

} // namespace PermissionDiagnostics

} // namespace pierlane
