/*
 * Opens SQLite files for reading and wraps the connection and its prepared statements in objects
 * that release their handles when destroyed. SqliteReadOnlyDatabases::open() makes a connection,
 * prepare() makes statements on it, and step() moves a statement from row to row. The column
 * readers look at the row step() last reached. Statements have to be destroyed before their
 * database, because sqlite3_close() refuses to close a connection that still has some.
 */
#include "platform/linux/SqliteReadOnlyDatabases.h"

#include <sqlite3.h>

#include <utility>

namespace pierlane {

namespace {

class SqliteStatement final : public DatabaseStatement {
public:
    explicit SqliteStatement(sqlite3_stmt* statement)
        : m_statement(statement)
    {
    }
    ~SqliteStatement() override { sqlite3_finalize(m_statement); }
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    DatabaseStep step() override
    {
        switch (sqlite3_step(m_statement)) {
        case SQLITE_ROW:
            return DatabaseStep::row;
        case SQLITE_DONE:
            return DatabaseStep::done;
        case SQLITE_TOOBIG:
            return DatabaseStep::tooBig;
        default:
            return DatabaseStep::failed;
        }
    }
    void reset() override { sqlite3_reset(m_statement); }

    bool isNull(int column) override { return sqlite3_column_type(m_statement, column) == SQLITE_NULL; }
    int textBytes(int column) override { return sqlite3_column_bytes(m_statement, column); }
    // The pointer belongs to SQLite and holds until the next step(), reset() or the end of the
    // statement, so text kept longer has to be copied. A NULL column gives a null pointer.
    const char* text(int column) override
    {
        return reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
    }
    int integer(int column) override { return sqlite3_column_int(m_statement, column); }
    // Copies a value with its type from the other statement's current row. Parameters count from 1
    // and columns from 0. SQLite refuses to bind while this statement is in the middle of its
    // rows, so reset() comes first.
    bool bindColumn(int parameter, DatabaseStatement& row, int column) override
    {
        // Statements of one connection all come from this backend.
        sqlite3_stmt* from = static_cast<SqliteStatement&>(row).m_statement;
        return sqlite3_bind_value(m_statement, parameter, sqlite3_column_value(from, column)) == SQLITE_OK;
    }

private:
    sqlite3_stmt* m_statement;
};

class SqliteDatabase final : public ReadOnlyDatabase {
public:
    explicit SqliteDatabase(sqlite3* db)
        : m_db(db)
    {
    }
    ~SqliteDatabase() override
    {
        sqlite3_progress_handler(m_db, 0, nullptr, nullptr);
        sqlite3_close(m_db);
    }
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    std::unique_ptr<DatabaseStatement> prepare(const char* statement) override
    {
        sqlite3_stmt* prepared = nullptr;
        // Empty text or a lone comment prepares successfully but yields no statement, which counts
        // as a failure here.
        if (sqlite3_prepare_v2(m_db, statement, -1, &prepared, nullptr) != SQLITE_OK || !prepared) {
            sqlite3_finalize(prepared);
            return nullptr;
        }
        return std::make_unique<SqliteStatement>(prepared);
    }

    void setProgressHandler(int instructions, std::function<bool()> interrupt) override
    {
        // The function is stored before SQLite gets the callback, since progress() calls
        // m_interrupt without testing it.
        m_interrupt = std::move(interrupt);
        if (m_interrupt)
            sqlite3_progress_handler(m_db, instructions, &SqliteDatabase::progress, this);
        else
            sqlite3_progress_handler(m_db, 0, nullptr, nullptr);
    }

private:
    static int progress(void* context)
    {
        // A non-zero result makes SQLite abandon the running statement, and its step() then
        // reports failed.
        return static_cast<SqliteDatabase*>(context)->m_interrupt() ? 1 : 0;
    }

    sqlite3* m_db;
    std::function<bool()> m_interrupt;
};

} // namespace

std::unique_ptr<ReadOnlyDatabase> SqliteReadOnlyDatabases::open(const QByteArray& path,
                                                               const ReadOnlyDatabaseOptions& options)
{
    sqlite3* db = nullptr;
    const int opened = sqlite3_open_v2(path.constData(), &db,
                                       SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW, nullptr);
    if (opened != SQLITE_OK || !db) {
        if (db)
            sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, options.busyTimeoutMilliseconds);
    // A longer string, blob or row makes step() report tooBig.
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, options.maximumValueBytes);
    return std::make_unique<SqliteDatabase>(db);
}

} // namespace pierlane
