#pragma once

// Read-only database files through the read-only databases module
// (BackendModuleEntries.h): libsqlite3 is mapped only once a database is
// first opened, on the worker that opens it, never while the application
// starts and never by a dock whose user has no database to read. A module
// that cannot be loaded opens nothing, and says why once in the log. Any
// thread.

#include "platform/BackendModule.h"
#include "platform/ReadOnlyDatabases.h"

#include <QStringList>

#include <atomic>

namespace pierlane {

class ModuleReadOnlyDatabases final : public ReadOnlyDatabases {
public:
    // Empty `folders`: the running executable's folder.
    explicit ModuleReadOnlyDatabases(QStringList folders = {});
    ~ModuleReadOnlyDatabases() override;

    std::unique_ptr<ReadOnlyDatabase> open(const QByteArray& path, const ReadOnlyDatabaseOptions& options) override;

    // Whether the module's opener is there (for checks that nothing is
    // mapped before the first open).
    bool isLoaded() const { return m_databases.isLoaded(); }
    // Why the module could not be loaded; empty while nothing failed.
    QString errorString() const { return m_databases.errorString(); }

private:
    BackendModuleObject<ReadOnlyDatabases> m_databases;
    std::atomic<bool> m_told = false;
};

} // namespace pierlane
