/*
 * Gives the system Dock tests a clean data folder, direct access to the files in it and blocking
 * versions of the runtime's asynchronous calls. SystemDockFixture clears the folder before a test
 * and then reads and writes the preferences and the recovery file there, while snapshotOf() builds
 * the expected snapshot in the stored form. The wrappers start an operation and wait until its
 * callback has delivered the result. MemoryDomains stands in for the file-backed domain where a
 * test needs none on disk.
 */
#pragma once

// Shared by the system Dock hand-off tests: the private data folder's files,
// a domain factory over in-memory domains, and small synchronous wrappers.

#include "platform/SystemDockRecovery.h"
#include "dock/visibility/SystemDockRuntime.h"
#include "platform/DataFolder.h"
#include "platform/PropertyList.h"
#include "platform/linux/FileSystemDock.h"
#include "platform/memory/MemorySystemDock.h"

#include "support/PropertyListBytes.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace pierlane::testsupport {

// These keys name the preferences in the Dock domain and also the entries inside a snapshot.
inline const QString autohideKey = QStringLiteral("autohide");
inline const QString delayKey = QStringLiteral("autohide-delay");

// A missing or unreadable file gives the same empty result as an empty one, so tests that care
// about the difference also check QFile::exists().
inline QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Returns void because ASSERT_TRUE needs that; a failure leaves this helper but not the calling
// test.
inline void writeBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Qt reports the current user's rights beside the owner's, so a file of mode 0600 owned by this
// user shows all four flags. Compared for equality, any group or other right makes the check fail.
inline QFileDevice::Permissions ownerReadWrite()
{
    return QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser;
}

inline QFileDevice::Permissions permissionsOf(const QString& path)
{
    return QFileInfo(path).permissions();
}

// The id of a process that has ended and been reaped.
inline qint64 endedProcessId()
{
    QProcess child;
    child.start(QStringLiteral("/bin/true"), {});
    child.waitForStarted();
    // Read before waiting for the end, since processId() gives 0 once the process has finished.
    const qint64 pid = child.processId();
    child.waitForFinished();
    return pid;
}

// SIGKILL cannot be caught, so the target gets no chance to clean up or restore anything.
inline void killProcess(qint64 pid)
{
    QProcess::execute(QStringLiteral("/bin/kill"), {QStringLiteral("-KILL"), QString::number(pid)});
}

// A snapshot entry as the recovery file stores it.
inline QVariantMap entry(const QVariant& value)
{
    // An absent preference is stored as present = false without a value, which keeps it apart from
    // any real one: 0.5 becomes present = true, value = 0.5.
    if (!value.isValid())
        return {{QStringLiteral("present"), false}};
    return {{QStringLiteral("present"), true}, {QStringLiteral("value"), value}};
}

// Both keys are written even when a value is absent: snapshotOf(false, {}) has autohide present
// with false and the delay marked as not present.
inline QVariantMap snapshotOf(const QVariant& autohide, const QVariant& delay)
{
    return {{autohideKey, entry(autohide)}, {delayKey, entry(delay)}};
}

// Every test starts from a data folder without system Dock files.
class SystemDockFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        DataFolder::clearOverride();
        // A fatal failure in SetUp() makes GoogleTest skip the test body, so no test runs with
        // empty paths.
        const std::optional<QString> folder = DataFolder::applicationSupport();
        ASSERT_TRUE(folder.has_value());
        data = *folder;
        QDir().mkpath(data);
        for (const char* name : {"SystemDock.ini", "SystemDockRecovery.plist", "SystemDockRecovery.plist.lock",
                                 "SystemDockRecovery.log"})
            QFile::remove(data + QLatin1Char('/') + QLatin1String(name));
        QDir(data + QStringLiteral("/TestDomains")).removeRecursively();
        // The ending of these names varies, so they are found by pattern. Hidden and System widen
        // the listing beyond ordinary visible files.
        for (const QString& name : QDir(data).entryList({QStringLiteral("SystemDockRecovery.plist.damaged-*")},
                                                        QDir::Files | QDir::System | QDir::Hidden))
            QFile::remove(data + QLatin1Char('/') + name);
        recoveryPath = data + QStringLiteral("/SystemDockRecovery.plist");
        dockPath = data + QStringLiteral("/SystemDock.ini");
    }

    // The system Dock domain as the application sees it (SystemDock.ini).
    FileSystemDock& dock() { return m_dock; }

    // An invalid QVariant removes the key: setDock({}, 3) leaves no autohide and a delay of 3.
    void setDock(const QVariant& autohide, const QVariant& delay)
    {
        for (const auto& [key, value] : {std::pair{autohideKey, autohide}, std::pair{delayKey, delay}}) {
            const FileStatus status = value.isValid() ? m_dock.setPreference(key, value) : m_dock.removePreference(key);
            ASSERT_TRUE(status.ok()) << status.error.toStdString();
        }
    }

    void writeRecovery(const QVariantMap& file)
    {
        const std::optional<QByteArray> bytes = PropertyList::toBinary(file);
        ASSERT_TRUE(bytes.has_value());
        writeBytes(recoveryPath, *bytes);
    }

    // Bytes that do not parse give an empty map, so later lookups return invalid values and the
    // comparisons fail without a crash.
    QVariantMap readRecovery()
    {
        const std::optional<QVariant> value = PropertyList::parse(fileBytes(recoveryPath));
        return value ? value->toMap() : QVariantMap();
    }

    // The damaged recovery files set aside beside the recovery file, oldest
    // name first.
    QStringList setAsideRecoveryFiles() const
    {
        return QDir(data).entryList({QStringLiteral("SystemDockRecovery.plist.damaged-*")},
                                    QDir::Files | QDir::System | QDir::Hidden, QDir::Name);
    }

    QString data;
    QString recoveryPath;
    QString dockPath;

private:
    FileSystemDock m_dock;
};

// In-memory domains by name, made on first use; records the names asked for.
struct MemoryDomains {
    std::map<QString, std::shared_ptr<MemorySystemDock>> docks;

    std::shared_ptr<MemorySystemDock> operator[](const QString& domain)
    {
        // Held by reference, so a domain made here is stored in the map and a later request for
        // the same name gets the same object with its values.
        auto& dock = docks[domain];
        if (!dock)
            dock = std::make_shared<MemorySystemDock>();
        return dock;
    }

    // The factory captures this object by pointer, so the MemoryDomains must outlive every use of
    // it.
    SystemDockRecovery::DomainFactory factory()
    {
        return [this](const QString& domain) -> std::shared_ptr<SystemDock> { return (*this)[domain]; };
    }
};

// The real runtime, started as the built pierlane executable's watchdog.
inline SystemDockRuntime::Options runtimeOptions()
{
    SystemDockRuntime::Options options = SystemDockRuntime::Options::defaults();
    // The default would be the running test program, so the built executable is named explicitly.
    options.executable = pierlane::testsupport::buildPath("pierlane");
    return options;
}

// Blocks until enable() reports; an empty result means success. If 15 seconds pass first, the
// result is empty too, but the expectation has already failed the test. helperStopped may be
// called long after this returns, as when the watchdog is killed later.
inline std::optional<SystemDockError> enableNow(SystemDockOperations& runtime, std::function<void()> helperStopped = [] {})
{
    bool finished = false;
    std::optional<SystemDockError> result;
    runtime.enable(std::move(helperStopped), [&](std::optional<SystemDockError> error) {
        result = std::move(error);
        finished = true;
    });
    EXPECT_TRUE(waitUntil([&] { return finished; }, 15000));
    return result;
}

inline std::optional<SystemDockError> restoreNow(SystemDockOperations& runtime)
{
    bool finished = false;
    std::optional<SystemDockError> result;
    runtime.restore([&](std::optional<SystemDockError> error) {
        result = std::move(error);
        finished = true;
    });
    EXPECT_TRUE(waitUntil([&] { return finished; }, 15000));
    return result;
}

// Unlike the other two wrappers, this returns a whole result, because finding nothing to restore
// is a success that must be told apart from a restore.
inline StaleRecoveryResult recoverStaleNow(SystemDockOperations& runtime)
{
    bool finished = false;
    StaleRecoveryResult result;
    runtime.recoverStale([&](StaleRecoveryResult value) {
        result = std::move(value);
        finished = true;
    });
    EXPECT_TRUE(waitUntil([&] { return finished; }, 15000));
    return result;
}

} // namespace pierlane::testsupport
