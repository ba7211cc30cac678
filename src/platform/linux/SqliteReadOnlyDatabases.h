#pragma once

// Read-only database connections through SQLite: each open is a connection
// of its own without a mutex (it is used on one thread), and nothing it does
// creates or changes a file.

#include "platform/ReadOnlyDatabases.h"

namespace pierlane {

class SqliteReadOnlyDatabases final : public ReadOnlyDatabases {
public:
    std::unique_ptr<ReadOnlyDatabase> open(const QByteArray& path, const ReadOnlyDatabaseOptions& options) override;
};

} // namespace pierlane
