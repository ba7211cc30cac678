#pragma once

// Saving, hiding and restoring the system Dock's two edge preferences so that
// they come back whatever happens to the application. Before anything is
// changed, a snapshot of "autohide" and "autohide-delay" goes to a recovery
// file (a binary property list in the data folder, mode 0600); every write,
// removal and restore of that file happens under an exclusive lock on
// "<recovery file>.lock", shared by the application, its watchdog helper and
// any second copy, and never waited for. The watchdog is this executable in
// its "--dock-watchdog" mode: it waits for the application to end and then
// restores the snapshot if the application did not.
//
// Recovery file, a dictionary:
//   "pid"        integer   the process that wrote it
//   "startTime"  integer   that process's start time (clock ticks after boot);
//                          with the pid it tells the owner from a later
//                          process that got the same id
//   "token"      string    a fresh UUID per hiding; ties the file to one watchdog
//   "snapshot"   dictionary per key {"present": Boolean, "value": the value
//                          (only when present)}
//   "domain"     string    optional, never written by the application: a
//                          throw-away test domain to restore instead
//
// When the watchdog cannot restore, it says so on standard error, appends a
// dated line to "SystemDockRecovery.log" beside the recovery file and ends
// with a failing status; the next launch's stale recovery takes that line
// with it when it restores the snapshot, so that the user is told.

#include "platform/SystemDock.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace pierlane {

// A failure of the hand-off machinery: its kind and the sentence shown to the
// user after "Could not update the system dock: " and the like.
class SystemDockError : public std::exception {
public:
    enum class Kind {
        fileNoSuchFile,            // the executable or the data folder is not known
        fileWriteNoPermission,     // the lock file cannot be opened
        fileLocking,               // the lock is held elsewhere, or a snapshot already exists
        executableRuntimeMismatch, // the watchdog did not report READY, or has ended
        fileReadCorruptFile,       // the recovery file is not shaped as it must be
        fileWriteUnknown,          // the preferences could not be written
        propertyListReadCorrupt,   // the recovery file is not a property list
        propertyListDamaged,       // the recovery file is a property list that cannot be read safely
        fileSystem,                // reading, writing, removing a file or starting the helper failed
    };

    SystemDockError(Kind kind, QString localizedDescription);

    Kind kind() const { return m_kind; }
    const QString& localizedDescription() const { return m_description; }
    const char* what() const noexcept override { return m_what.constData(); }

private:
    Kind m_kind;
    QString m_description;
    QByteArray m_what;
};

namespace SystemDockRecovery {

// The system Dock's own domain, and the prefix of the throw-away domains a
// recovery file may name for test runs.
inline const QString dockDomain = QStringLiteral("com.apple.dock");
inline const QString testDomainPrefix = QStringLiteral("local.pierlane.test.");

inline constexpr const char* fileName = "SystemDockRecovery.plist";
inline constexpr const char* failureLogName = "SystemDockRecovery.log";
// "autohide-delay" while hidden: the Dock waits that many seconds before it
// slides in at the screen edge.
inline constexpr qint64 hiddenDelay = 10000;

// The preference keys saved and restored, in this order.
const QStringList& keys();

// <data folder>/SystemDockRecovery.plist; nothing without a data folder.
std::optional<QString> recoveryFilePath();
// "<path>.lock".
QString lockFilePath(const QString& path);
// The failure log beside the recovery file.
QString failureLogPath(const QString& path);

// The system Dock behind a preferences domain; nullptr when the domain has
// none. Injected so that tests can stand in their own domains.
using DomainFactory = std::function<std::shared_ptr<SystemDock>(const QString& domain)>;
// "com.apple.dock" is SystemDock.ini in the data folder; a valid test domain
// is <data folder>/TestDomains/<domain>.ini.
DomainFactory defaultDomains();

// A test domain: starts with the prefix, has something after it, is made of
// letters, digits, '.' and '-' only and holds no "..", so that it can only
// name a file in the test-domain folder.
bool isTestDomain(const QString& domain);
// The domain a recovery file restores into: its "domain" when that is a test
// domain, else "com.apple.dock".
QString restoreDomain(const QVariantMap& file);

// Runs `action` while holding the lock of `path`; rethrows the action's
// error. Throws fileWriteNoPermission when the lock file cannot be opened and
// fileLocking when another holder has the lock.
void locked(const QString& path, const std::function<void()>& action);

// The snapshot of keys() in `domain`.
QVariantMap snapshot(const QString& domain, const DomainFactory& domains = defaultDomains());

// Writes a recovery file: a binary property list, atomically, then mode 0600.
void write(const QVariantMap& dictionary, const QString& path);

// Writes a snapshot's values back into `domain` (a key the snapshot records
// as absent is removed). Every entry is checked before anything is written.
void apply(const QVariantMap& snapshot, const QString& domain, const DomainFactory& domains = defaultDomains());

// The recovery file at `path`, or nothing when there is none. Throws the
// file system's error, the parse error (propertyListDamaged for a property
// list that cannot be read safely), or fileReadCorruptFile when the top level
// is not a dictionary.
std::optional<QVariantMap> read(const QString& path);

// Moves a damaged recovery file out of the way, to
// "<path>.damaged-<UTC time>" beside it ("-2", "-3" ... added when that name
// is taken), never replacing or deleting anything, so that the next hiding
// can write a fresh snapshot and the old bytes stay for inspection. Answers
// the error that reports it. Call it under locked().
SystemDockError setAside(const QString& path, const SystemDockError& damage);

enum class RestoreOutcome {
    restored,   // applied and removed
    noFile,     // there was nothing to restore
    otherOwner, // the file carries another token and was left untouched
};

// Restores from the file at `path` if it belongs to `token` (any file when
// there is no token), removes the file and, when `restart` is set and the
// domain is the system Dock's, restarts the Dock. A damaged file, whose owner
// cannot be told, is set aside and its error thrown. Call it under locked().
RestoreOutcome restore(const QString& path, const std::optional<QString>& token, bool restart,
                       const DomainFactory& domains = defaultDomains());

// Makes the system Dock pick up its changed preferences.
void restartDock(const DomainFactory& domains = defaultDomains());

// Appends a dated line with `description` to the failure log of `path`.
void recordFailure(const QString& path, const QString& description);
// The last line of the failure log of `path`, removing the log; nothing when
// there is no log.
std::optional<QString> takeFailure(const QString& path);

// The body of the watchdog process: writes "READY" and a line break on
// standard output once it follows `pid`, waits for that process to end
// (at once when it already has), then restores the file under its lock with
// `token`. Answers the process's exit status: 0, or 1 when the restore
// failed (the snapshot is kept for the next launch).
int watchdog(const QString& path, const QString& token, qint32 pid);

} // namespace SystemDockRecovery
} // namespace pierlane
