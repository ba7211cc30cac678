/*
 * Opens databases through the backend that m_databases yields, and logs the first failure to get
 * one.
 */
#include "platform/ModuleReadOnlyDatabases.h"

#include "platform/BackendModuleEntries.h"

#include <QtDebug>

namespace pierlane {

ModuleReadOnlyDatabases::ModuleReadOnlyDatabases(QStringList folders)
    : m_databases(QString::fromLatin1(ReadOnlyDatabasesModule::fileName), ReadOnlyDatabasesModule::databasesSymbol,
                  std::move(folders))
{
}

ModuleReadOnlyDatabases::~ModuleReadOnlyDatabases() = default;

std::unique_ptr<ReadOnlyDatabase> ModuleReadOnlyDatabases::open(const QByteArray& path,
                                                               const ReadOnlyDatabaseOptions& options)
{
    if (ReadOnlyDatabases* databases = m_databases.get())
        return databases->open(path, options);
    // exchange() sets the flag and returns its old value in one atomic step, so of several threads
    // failing together only one logs. The flag is never reset.
    if (!m_told.exchange(true))
        qWarning().noquote() << QStringLiteral("Database files cannot be read: %1").arg(m_databases.errorString());
    return nullptr;
}

} // namespace pierlane
