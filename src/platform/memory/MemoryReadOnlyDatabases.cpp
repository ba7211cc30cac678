/*
 * Looks up a database by path, copies it into a connection, and lets that connection turn a known
 * statement text into a statement holding a copy of the answer function. The first step runs that
 * function on the bound values and keeps the rows; later steps only move through them. A statement
 * calls back into its connection for the progress handler and the size bound, so the connection
 * has to outlive its statements. The mutex guards the path table and the list of opens.
 */
#include "platform/memory/MemoryReadOnlyDatabases.h"

#include <QString>

#include <utility>

namespace pierlane {

namespace {

using Value = MemoryReadOnlyDatabases::Value;

bool isTextValue(const Value& value)
{
    return value.typeId() == QMetaType::QByteArray || value.typeId() == QMetaType::QString;
}

// The value as the database hands out text: UTF-8, an integer in decimal.
QByteArray valueText(const Value& value)
{
    if (value.typeId() == QMetaType::QString)
        return value.toString().toUtf8();
    return value.toByteArray();
}

// Declared ahead because a statement refers to its connection; step() needs the full class and so
// is defined after it.
class MemoryConnection;

class MemoryStatement final : public DatabaseStatement {
public:
    MemoryStatement(MemoryReadOnlyDatabases::Statement answer, const MemoryConnection& connection)
        : m_answer(std::move(answer))
        , m_connection(connection)
    {
    }

    DatabaseStep step() override;
    void reset() override
    {
        // Bindings stay in place, and clearing this makes the next step run the answer function
        // again with them.
        m_started = false;
        m_next = 0;
        m_current = -1;
        m_rows.clear();
        m_texts.clear();
    }

    bool isNull(int column) override { return !value(column).isValid(); }
    int textBytes(int column) override { return text(column) ? int(m_texts.value(column).size()) : 0; }
    const char* text(int column) override
    {
        // Each column's text stays where it is until the next step or reset,
        // as a column read twice does from a file.
        const auto kept = m_texts.constFind(column);
        if (kept != m_texts.constEnd())
            return kept->constData();
        const Value current = value(column);
        if (!current.isValid())
            return nullptr;
        // The hash may move its entries when another column is added, but the characters sit in
        // each QByteArray's own buffer, so pointers handed out earlier stay good.
        return m_texts.insert(column, valueText(current))->constData();
    }
    int integer(int column) override
    {
        const Value current = value(column);
        // Text that is not a whole number gives 0: "17" reads as 17, "17a" as 0.
        return isTextValue(current) ? valueText(current).toInt() : current.toInt();
    }
    bool bindColumn(int parameter, DatabaseStatement& row, int column) override
    {
        // A statement that has begun stepping takes no binding until it is
        // reset, as with a file.
        if (parameter < 1 || m_started)
            return false;
        // Statements of one connection all come from this backend.
        const Value bound = static_cast<MemoryStatement&>(row).value(column);
        // Parameters count from 1 and may be bound in any order: binding 3 first grows the list to
        // three values, the first two null.
        if (m_parameters.size() < parameter)
            m_parameters.resize(parameter);
        m_parameters[parameter - 1] = bound;
        return true;
    }

private:
    // Null past the row's columns and without a current row.
    Value value(int column) const
    {
        if (m_current < 0 || m_current >= m_rows.size() || column < 0 || column >= m_rows[m_current].size())
            return {};
        return m_rows[m_current][column];
    }

    MemoryReadOnlyDatabases::Statement m_answer;
    const MemoryConnection& m_connection;
    QList<Value> m_parameters;
    QList<MemoryReadOnlyDatabases::Row> m_rows;
    DatabaseStep m_end = DatabaseStep::done;
    bool m_started = false;
    qsizetype m_next = 0;
    qsizetype m_current = -1;
    QHash<int, QByteArray> m_texts;
};

class MemoryConnection final : public ReadOnlyDatabase {
public:
    MemoryConnection(MemoryReadOnlyDatabases::Database database, ReadOnlyDatabaseOptions options)
        : m_database(std::move(database))
        , m_options(options)
    {
    }

    std::unique_ptr<DatabaseStatement> prepare(const char* statement) override
    {
        const auto found = m_database.statements.constFind(QByteArray(statement));
        // An entry with an empty function is refused like an unknown text, since calling it in
        // step() would throw.
        if (found == m_database.statements.constEnd() || !*found)
            return nullptr;
        return std::make_unique<MemoryStatement>(*found, *this);
    }

    void setProgressHandler(int, std::function<bool()> interrupt) override { m_interrupt = std::move(interrupt); }

    // Whether the progress handler lets a step go on.
    bool progresses() const
    {
        if (!m_interrupt)
            return true;
        // The first true ends the asking: with three calls per step and the answers false, true,
        // the third call is not made.
        for (int i = 0; i < m_database.progressCallsPerStep; ++i) {
            if (m_interrupt())
                return false;
        }
        return true;
    }

    bool loads(const MemoryReadOnlyDatabases::Row& row) const
    {
        if (m_options.maximumValueBytes < 0)
            return true;
        for (const Value& value : row) {
            // The bound is inclusive and counts UTF-8 bytes: with 4, "abcd" loads and "abcde" does
            // not. Integers and nulls are not measured.
            if (isTextValue(value) && valueText(value).size() > m_options.maximumValueBytes)
                return false;
        }
        return true;
    }

private:
    MemoryReadOnlyDatabases::Database m_database;
    ReadOnlyDatabaseOptions m_options;
    std::function<bool()> m_interrupt;
};

DatabaseStep MemoryStatement::step()
{
    if (!m_started) {
        m_started = true;
        const MemoryReadOnlyDatabases::Answer answer = m_answer(m_parameters);
        m_rows = answer.rows;
        m_end = answer.end;
        m_next = 0;
    }
    // The old row goes before anything can fail, so after a result other than row the columns read
    // as null.
    m_current = -1;
    m_texts.clear();
    // Asked before m_next moves, so a step stopped here can be repeated and takes the same row.
    if (!m_connection.progresses())
        return DatabaseStep::failed;
    if (m_next >= m_rows.size())
        return m_end;
    // Moves on even when the row proves too big: with two rows and the first over the bound, the
    // steps give tooBig, row, then m_end.
    const qsizetype at = m_next++;
    if (!m_connection.loads(m_rows[at]))
        return DatabaseStep::tooBig;
    m_current = at;
    return DatabaseStep::row;
}

} // namespace

MemoryReadOnlyDatabases::MemoryReadOnlyDatabases() = default;
MemoryReadOnlyDatabases::~MemoryReadOnlyDatabases() = default;

void MemoryReadOnlyDatabases::setDatabase(const QByteArray& path, Database database)
{
    std::lock_guard lock(m_mutex);
    m_databases.insert(path, std::move(database));
}

void MemoryReadOnlyDatabases::removeDatabase(const QByteArray& path)
{
    std::lock_guard lock(m_mutex);
    m_databases.remove(path);
}

QList<MemoryReadOnlyDatabases::Open> MemoryReadOnlyDatabases::opens() const
{
    std::lock_guard lock(m_mutex);
    return m_opens;
}

MemoryReadOnlyDatabases::Statement MemoryReadOnlyDatabases::rows(QList<Row> rows, DatabaseStep end)
{
    // The function keeps its rows and returns a copy on each call, so it can run again after a
    // reset.
    return [rows = std::move(rows), end](const QList<Value>&) { return Answer{rows, end}; };
}

std::unique_ptr<ReadOnlyDatabase> MemoryReadOnlyDatabases::open(const QByteArray& path,
                                                               const ReadOnlyDatabaseOptions& options)
{
    std::lock_guard lock(m_mutex);
    m_opens.append(Open{path, options});
    const auto found = m_databases.constFind(path);
    if (found == m_databases.constEnd())
        return nullptr;
    return std::make_unique<MemoryConnection>(*found, options);
}

} // namespace pierlane
