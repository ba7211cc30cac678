/*
 * Runs prepared statements against scripted databases that stand under a path and answer by
 * statement text, with no SQL carried out. Most tests go the same way: set a database, open it
 * through openNotes, prepare one of the two statement constants and step through its rows. The
 * cases then look at column reads, bindings, the size bound, the scripted end of a read and the
 * progress handler. A statement has to be reset before it can be bound again or run from its first
 * row.
 */
#include "platform/memory/MemoryReadOnlyDatabases.h"

#include <QString>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace pierlane;
using Row = MemoryReadOnlyDatabases::Row;

namespace {

constexpr const char* notesStatement = "SELECT id, title, pages FROM notes";
constexpr const char* titleStatement = "SELECT title FROM notes WHERE id=?1";

MemoryReadOnlyDatabases::Database notes()
{
    // The statement text is the key, so a test must prepare exactly the constant inserted here.
    // The second row's title is an empty QVariant, which reads back as a database null.
    MemoryReadOnlyDatabases::Database database;
    database.statements.insert(notesStatement, MemoryReadOnlyDatabases::rows({
                                                   Row{QByteArray("n-1"), QByteArray("Groceries"), 3},
                                                   Row{QByteArray("n-2"), QVariant(), 12},
                                               }));
    database.statements.insert(titleStatement, [](const QList<QVariant>& parameters) {
        MemoryReadOnlyDatabases::Answer answer;
        // The answer is worked out from the bound values: parameters[0] is what the SQL calls ?1.
        // An unbound statement or another id such as "n-2" gets an answer without rows, so its
        // first step is already done.
        if (!parameters.isEmpty() && parameters[0].toByteArray() == "n-1")
            answer.rows = {Row{QStringLiteral("Groceries")}};
        return answer;
    });
    return database;
}

// The result is null when the path is not held, so tests check it before use. With the default
// bound of -1 the nine bytes of "Groceries" pass.
std::unique_ptr<ReadOnlyDatabase> openNotes(MemoryReadOnlyDatabases& databases, int maximumValueBytes = -1)
{
    ReadOnlyDatabaseOptions options;
    options.busyTimeoutMilliseconds = 250;
    options.maximumValueBytes = maximumValueBytes;
    return databases.open("/data/notes.sqlite", options);
}

} // namespace

TEST(MemoryReadOnlyDatabases, OpensOnlyTheDatabasesItHoldsAndKeepsEveryOpen)
{
    MemoryReadOnlyDatabases databases;
    databases.setDatabase("/data/notes.sqlite", notes());

    EXPECT_NE(openNotes(databases), nullptr);
    EXPECT_EQ(databases.open("/data/other.sqlite", {}), nullptr);
    databases.removeDatabase("/data/notes.sqlite");
    EXPECT_EQ(openNotes(databases), nullptr);

    // Refused opens are kept as well: the two for notes.sqlite, one of them after its removal, and
    // the one for other.sqlite make 3, in the order of the calls.
    const QList<MemoryReadOnlyDatabases::Open> opens = databases.opens();
    ASSERT_EQ(opens.size(), 3);
    EXPECT_EQ(opens[0].path, QByteArray("/data/notes.sqlite"));
    EXPECT_EQ(opens[0].options.busyTimeoutMilliseconds, 250);
    EXPECT_EQ(opens[1].path, QByteArray("/data/other.sqlite"));
}

TEST(MemoryReadOnlyDatabases, StepsThroughTheRowsAndReadsEachColumnAsStored)
{
    MemoryReadOnlyDatabases databases;
    databases.setDatabase("/data/notes.sqlite", notes());
    const auto db = openNotes(databases);
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(db->prepare("SELECT * FROM missing"), nullptr);
    const auto statement = db->prepare(notesStatement);
    ASSERT_NE(statement, nullptr);

    ASSERT_EQ(statement->step(), DatabaseStep::row);
    // This pointer is kept on purpose while column 1 is read, to show that a later text() call
    // does not overwrite the earlier column's text.
    const char* id = statement->text(0);
    EXPECT_EQ(std::string(statement->text(1)), "Groceries");
    EXPECT_EQ(std::string(id), "n-1") << "a column's text stays while other columns are read";
    EXPECT_EQ(statement->textBytes(1), 9);
    EXPECT_EQ(statement->integer(2), 3);
    // The column holds the number 3, and asking for its text converts it.
    EXPECT_EQ(std::string(statement->text(2)), "3");
    EXPECT_FALSE(statement->isNull(1));

    ASSERT_EQ(statement->step(), DatabaseStep::row);
    EXPECT_TRUE(statement->isNull(1));
    EXPECT_EQ(statement->text(1), nullptr);
    EXPECT_EQ(statement->textBytes(1), 0);
    // The row has columns 0 to 2; a column beyond them reads as null instead of failing.
    EXPECT_TRUE(statement->isNull(7)) << "past the row's columns";
    EXPECT_EQ(statement->integer(2), 12);

    EXPECT_EQ(statement->step(), DatabaseStep::done);
    // After done, a reset puts the statement back before its first row, so the next step gives
    // "n-1" again.
    statement->reset();
    ASSERT_EQ(statement->step(), DatabaseStep::row);
    EXPECT_EQ(std::string(statement->text(0)), "n-1");
}

TEST(MemoryReadOnlyDatabases, ABoundColumnChoosesTheRowsAndStaysOverAReset)
{
    MemoryReadOnlyDatabases databases;
    databases.setDatabase("/data/notes.sqlite", notes());
    const auto db = openNotes(databases);
    const auto list = db->prepare(notesStatement);
    const auto title = db->prepare(titleStatement);
    ASSERT_NE(list, nullptr);
    ASSERT_NE(title, nullptr);

    ASSERT_EQ(list->step(), DatabaseStep::row);
    // Parameters count from 1 and columns from 0: this hands the id in the list's current row,
    // "n-1", to ?1. The list must therefore have been stepped to a row first.
    ASSERT_TRUE(title->bindColumn(1, *list, 0));
    ASSERT_EQ(title->step(), DatabaseStep::row);
    EXPECT_EQ(std::string(title->text(0)), "Groceries");
    EXPECT_FALSE(title->bindColumn(1, *list, 0)) << "refused while the statement runs";
    title->reset();
    ASSERT_EQ(title->step(), DatabaseStep::row) << "the binding stays over the reset";
    // Without this reset the title statement would still be running and the next bindColumn would
    // be refused.
    title->reset();

    // The list moves on to "n-2", for which the title statement has no row, so the new binding
    // shows as done on the first step.
    ASSERT_EQ(list->step(), DatabaseStep::row);
    ASSERT_TRUE(title->bindColumn(1, *list, 0));
    EXPECT_EQ(title->step(), DatabaseStep::done);
}

TEST(MemoryReadOnlyDatabases, AStepEndsAsTheConnectionsBoundsAndTheAnswerSay)
{
    struct Case {
        const char* name;
        int maximumValueBytes;
        // What the step after the last row returns, which lets a script end in a failure instead
        // of done.
        DatabaseStep end;
        std::vector<DatabaseStep> steps;
    };
    // The bound is inclusive: "Groceries" has 9 bytes, so it passes at 9 and gives tooBig at 8.
    // The step after tooBig goes on to the row holding 7, so one oversized value does not end the
    // read.
    const std::vector<Case> cases{
        {"within the bound", 9, DatabaseStep::done, {DatabaseStep::row, DatabaseStep::row, DatabaseStep::done}},
        {"a text one byte over", 8, DatabaseStep::done, {DatabaseStep::tooBig, DatabaseStep::row, DatabaseStep::done}},
        {"a read cut short", -1, DatabaseStep::failed, {DatabaseStep::row, DatabaseStep::row, DatabaseStep::failed}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryReadOnlyDatabases databases;
        MemoryReadOnlyDatabases::Database database;
        database.statements.insert(notesStatement,
                                   MemoryReadOnlyDatabases::rows({Row{QByteArray("Groceries")}, Row{7}}, c.end));
        databases.setDatabase("/data/notes.sqlite", database);
        const auto db = openNotes(databases, c.maximumValueBytes);
        const auto statement = db->prepare(notesStatement);
        std::vector<DatabaseStep> steps;
        for (size_t i = 0; i < c.steps.size(); ++i)
            steps.push_back(statement->step());
        EXPECT_EQ(steps, c.steps);
    }
}

TEST(MemoryReadOnlyDatabases, TheProgressHandlerIsAskedOnEachStepAndStopsIt)
{
    MemoryReadOnlyDatabases databases;
    MemoryReadOnlyDatabases::Database database = notes();
    // With two calls a step, the first step asks twice and hears false both times. The second
    // step's first call is the third in all and returns true, which fails the step before a fourth
    // call, so the count stays at 3.
    database.progressCallsPerStep = 2;
    databases.setDatabase("/data/notes.sqlite", database);
    const auto db = openNotes(databases);
    const auto statement = db->prepare(notesStatement);
    int asked = 0;
    db->setProgressHandler(100, [&asked] { return ++asked >= 3; });

    EXPECT_EQ(statement->step(), DatabaseStep::row);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(statement->step(), DatabaseStep::failed);
    EXPECT_EQ(asked, 3);

    // An empty handler takes the old one away; the reset then lets the failed statement run again
    // from its first row.
    db->setProgressHandler(0, {});
    statement->reset();
    EXPECT_EQ(statement->step(), DatabaseStep::row) << "nothing is asked any more";
    EXPECT_EQ(asked, 3);
}
