// The entry of the read-only databases module: the application loads it the
// first time a database file is opened (ModuleReadOnlyDatabases), so that
// libsqlite3 is mapped only from then on, and never by a dock whose user has
// no agent host.

#include "platform/BackendModuleEntries.h"
#include "platform/linux/SqliteReadOnlyDatabases.h"

#include <type_traits>

extern "C" Q_DECL_EXPORT pierlane::ReadOnlyDatabases* pierlane_create_read_only_databases()
{
    return new pierlane::SqliteReadOnlyDatabases();
}

static_assert(std::is_same_v<decltype(&pierlane_create_read_only_databases),
                             pierlane::ReadOnlyDatabasesModule::DatabasesFactory>);
