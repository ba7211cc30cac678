#pragma once

// Read-only databases held in memory, for tests: a file path opens the
// database given for it here, and a statement prepares only when that
// database knows its text; its steps then walk the rows its answer gives for
// the values bound to its parameters. The bounds of an open hold as they do
// for a file: a text longer than the connection loads fails its row's step
// as tooBig, and the progress handler is asked before each step and stops it
// as failed when it answers true. Any thread; a connection and its
// statements on the thread that opened them.

#include "platform/ReadOnlyDatabases.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QVariant>

#include <functional>
#include <mutex>

namespace pierlane {

class MemoryReadOnlyDatabases final : public ReadOnlyDatabases {
public:
    // One stored value: null (an invalid QVariant), an integer, or text
    // (QByteArray in UTF-8, or QString).
    using Value = QVariant;
    using Row = QList<Value>;
    struct Answer {
        QList<Row> rows;
        // How the step after the last row ends: done, or a read cut short
        // (failed: busy, a damaged page).
        DatabaseStep end = DatabaseStep::done;
    };
    // A statement's answer to the values bound to its parameters (the first
    // is ?1; an unbound one is null).
    using Statement = std::function<Answer(const QList<Value>& parameters)>;
    struct Database {
        // The statements it prepares, by their exact text.
        QHash<QByteArray, Statement> statements;
        // How often a step asks the progress handler before it moves on.
        int progressCallsPerStep = 1;
    };
    struct Open {
        QByteArray path;
        ReadOnlyDatabaseOptions options;
    };

    MemoryReadOnlyDatabases();
    ~MemoryReadOnlyDatabases() override;

    // The database that opens at `path` from now on; connections already
    // open keep the one they opened.
    void setDatabase(const QByteArray& path, Database database);
    void removeDatabase(const QByteArray& path);
    // Every open asked for, in order, whether it opened or not.
    QList<Open> opens() const;

    // A statement that gives `rows` whatever is bound.
    static Statement rows(QList<Row> rows, DatabaseStep end = DatabaseStep::done);

    std::unique_ptr<ReadOnlyDatabase> open(const QByteArray& path, const ReadOnlyDatabaseOptions& options) override;

private:
    mutable std::mutex m_mutex;
    QHash<QByteArray, Database> m_databases;
    QList<Open> m_opens;
};

} // namespace pierlane
