#pragma once

// Database files read strictly read-only, one statement at a time: how the
// agent host's state database (SQLite) is read. A connection and its
// statements are used on the thread that opened them; the opener may be
// asked from any thread.

#include <QByteArray>

#include <functional>
#include <memory>

namespace pierlane {

// What one step of a statement came to.
enum class DatabaseStep {
    // A row is current.
    row,
    // No more rows.
    done,
    // A value was larger than the connection loads (maximumValueBytes).
    tooBig,
    // Anything else: busy past the time-out, interrupted, a damaged page.
    failed,
};

// One prepared statement. The column reads are of the current row.
class DatabaseStatement {
public:
    virtual ~DatabaseStatement() = default;

    virtual DatabaseStep step() = 0;
    // Back to before the first row; the bindings stay.
    virtual void reset() = 0;

    virtual bool isNull(int column) = 0;
    // The length in bytes of the column as text.
    virtual int textBytes(int column) = 0;
    // The column as nul-terminated UTF-8, valid until the next step or
    // reset; null when it has none.
    virtual const char* text(int column) = 0;
    virtual int integer(int column) = 0;
    // Binds the parameter `parameter` (from 1) to the value of `column` of
    // the current row of `row`, another statement of the same connection,
    // as it is stored. False when refused.
    virtual bool bindColumn(int parameter, DatabaseStatement& row, int column) = 0;
};

// One read-only connection. Its statements go before it.
class ReadOnlyDatabase {
public:
    virtual ~ReadOnlyDatabase() = default;

    // Null when the statement cannot be prepared.
    virtual std::unique_ptr<DatabaseStatement> prepare(const char* statement) = 0;
    // Asks `interrupt` every `instructions` instructions of a running step
    // and stops the step as failed when it answers true; an empty function
    // asks nothing any more.
    virtual void setProgressHandler(int instructions, std::function<bool()> interrupt) = 0;
};

struct ReadOnlyDatabaseOptions {
    // How long a step waits on the writer's lock before it fails.
    int busyTimeoutMilliseconds = 0;
    // The largest value the connection loads; a larger one fails its step
    // as tooBig before its pages are read. Negative: the library's own.
    int maximumValueBytes = -1;
};

class ReadOnlyDatabases {
public:
    virtual ~ReadOnlyDatabases() = default;

    // A connection to the database file at `path`, opened read-only, without
    // following a link at its name and without creating the file; null when
    // it cannot be opened.
    virtual std::unique_ptr<ReadOnlyDatabase> open(const QByteArray& path, const ReadOnlyDatabaseOptions& options) = 0;
};

} // namespace pierlane
