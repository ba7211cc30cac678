// Database files through their module: nothing is loaded before the first
// open, SQLite is mapped from then on, the connections only read, and
// without the module nothing opens and the opener says why.
#include "platform/ModuleReadOnlyDatabases.h"

#include "support/ProcessMaps.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

QString databasesModuleFolder()
{
    return QFileInfo(testsupport::buildPath("pierlane_read_only_databases")).absolutePath();
}

// A database made by the sqlite3 shell, as another program would make it.
bool makeDatabase(const QString& path)
{
    QProcess shell;
    // With -bail the shell stops at the first failing statement and exits with an error, so the
    // exit code below shows whether the whole script ran.
    shell.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), QStringLiteral("-bail"), path});
    if (!shell.waitForStarted())
        return false;
    shell.write("CREATE TABLE notes(title TEXT, size INTEGER);\n"
                "INSERT INTO notes VALUES('pier', 42), (NULL, 7);\n");
    // The shell reads statements until its input ends. Without this it would wait for more, and
    // waitForFinished() would run into its 60 second limit.
    shell.closeWriteChannel();
    return shell.waitForFinished(60'000) && shell.exitCode() == 0;
}

// Gives each test its own folder with a fresh two-row database, ('pier', 42) and (NULL, 7), so no
// test sees another's files. A fatal failure in SetUp() keeps the test's body from running.
class ModuleReadOnlyDatabasesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        m_path = m_folder.filePath(QStringLiteral("notes.sqlite"));
        ASSERT_TRUE(makeDatabase(m_path)) << "the sqlite3 shell is not installed";
    }

    // Opens the fixture's database, or returns null if the opener refuses. The path goes over as
    // bytes in the file system's encoding, and the bound on a value's size can be set by the test.
    std::unique_ptr<ReadOnlyDatabase> open(ReadOnlyDatabases& databases, int maximumValueBytes = 1000)
    {
        ReadOnlyDatabaseOptions options;
        options.busyTimeoutMilliseconds = 40;
        options.maximumValueBytes = maximumValueBytes;
        return databases.open(QFile::encodeName(m_path), options);
    }

    QTemporaryDir m_folder;
    QString m_path;
};

} // namespace

TEST(ModuleReadOnlyDatabases, LoadsNothingBeforeTheFirstOpen)
{
    ModuleReadOnlyDatabases databases({databasesModuleFolder()});
    EXPECT_FALSE(databases.isLoaded());
    EXPECT_TRUE(databases.errorString().isEmpty());
}

TEST_F(ModuleReadOnlyDatabasesTest, TheFirstOpenLoadsSqliteAndReadsTheRows)
{
    ModuleReadOnlyDatabases databases({databasesModuleFolder()});
    const std::unique_ptr<ReadOnlyDatabase> db = open(databases);
    ASSERT_TRUE(db);
    EXPECT_TRUE(databases.isLoaded());
    // Looks at the process's own memory maps, so the loading is confirmed by something other than
    // the opener's word.
    EXPECT_TRUE(testsupport::processMapsContain("/libsqlite3.so"));

    const std::unique_ptr<DatabaseStatement> rows = db->prepare("SELECT title, size FROM notes ORDER BY size DESC");
    ASSERT_TRUE(rows);
    // The descending order puts the row with 42 first and the one with the NULL title second,
    // which the checks below rely on.
    ASSERT_EQ(rows->step(), DatabaseStep::row);
    EXPECT_FALSE(rows->isNull(0));
    EXPECT_EQ(rows->textBytes(0), 4);
    EXPECT_STREQ(rows->text(0), "pier");
    EXPECT_EQ(rows->integer(1), 42);
    ASSERT_EQ(rows->step(), DatabaseStep::row);
    EXPECT_TRUE(rows->isNull(0));
    EXPECT_EQ(rows->integer(1), 7);
    EXPECT_EQ(rows->step(), DatabaseStep::done);

    // A value of one statement's row bound into another.
    rows->reset();
    // After the reset the query starts again, so this step stands on ('pier', 42) once more. The
    // binding below takes its value from that current row.
    ASSERT_EQ(rows->step(), DatabaseStep::row);
    const std::unique_ptr<DatabaseStatement> size = db->prepare("SELECT size + 1 FROM notes WHERE title=?1");
    ASSERT_TRUE(size);
    // Parameters count from 1 and columns from 0: this binds the title, column 0 of rows, to ?1.
    // 'pier' then selects the row with 42, and size + 1 gives 43.
    ASSERT_TRUE(size->bindColumn(1, *rows, 0));
    ASSERT_EQ(size->step(), DatabaseStep::row);
    EXPECT_EQ(size->integer(0), 43);
    EXPECT_EQ(size->step(), DatabaseStep::done);
}

TEST_F(ModuleReadOnlyDatabasesTest, AStepEndsAsItsConnectionsBoundsSay)
{
    struct Case {
        const char* name;
        const char* statement;
        int maximumValueBytes;
        // The progress handler's call that stops the step; 0: none.
        int interruptAt;
        DatabaseStep step;
    };
    // The write can be prepared and fails only when stepped. The bound is inclusive: 1000 bytes
    // still give a row, while 1001 give tooBig. The two counts share a handler that would stop at
    // its third call; the long one gets that far, the short one over two rows ends before it.
    const Case cases[] = {
        {"a write", "INSERT INTO notes VALUES('dock', 1)", 1000, 0, DatabaseStep::failed},
        {"a value within the bound", "SELECT zeroblob(1000)", 1000, 0, DatabaseStep::row},
        {"a value over the bound", "SELECT zeroblob(1001)", 1000, 0, DatabaseStep::tooBig},
        {"a long count, interrupted", "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c WHERE x<10000000) "
                                      "SELECT count(*) FROM c",
         1000, 3, DatabaseStep::failed},
        {"a short count, never interrupted", "SELECT count(*) FROM notes", 1000, 3, DatabaseStep::row},
    };
    ModuleReadOnlyDatabases databases({databasesModuleFolder()});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<ReadOnlyDatabase> db = open(databases, c.maximumValueBytes);
        ASSERT_TRUE(db);
        int calls = 0;
        // Returning true stops the statement. With interruptAt 3, the first two calls return false
        // and the third true.
        if (c.interruptAt > 0)
            db->setProgressHandler(1000, [&] { return ++calls >= c.interruptAt; });
        const std::unique_ptr<DatabaseStatement> statement = db->prepare(c.statement);
        ASSERT_TRUE(statement);
        EXPECT_EQ(statement->step(), c.step);
        if (c.step == DatabaseStep::failed && c.interruptAt > 0) {
            // Equality also shows that the handler is not called again once it has asked for the
            // stop.
            EXPECT_EQ(calls, c.interruptAt);
        }
        // The handler refers to calls, which is declared after db and so destroyed before it.
        // Removing the handler here keeps the connection from holding a dangling reference.
        db->setProgressHandler(0, {});
    }
    // Nothing was written.
    const std::unique_ptr<ReadOnlyDatabase> db = open(databases);
    ASSERT_TRUE(db);
    const std::unique_ptr<DatabaseStatement> count = db->prepare("SELECT count(*) FROM notes");
    ASSERT_TRUE(count);
    ASSERT_EQ(count->step(), DatabaseStep::row);
    // Had the INSERT case taken effect, a third row would be counted here.
    EXPECT_EQ(count->integer(0), 2);
}

TEST_F(ModuleReadOnlyDatabasesTest, NeitherAMissingFileNorALinkIsOpened)
{
    ModuleReadOnlyDatabases databases({databasesModuleFolder()});
    const QString missing = m_folder.filePath(QStringLiteral("missing.sqlite"));
    // SQLite's default way of opening creates a missing file, so the refusal and the absence of
    // the file are checked separately.
    EXPECT_FALSE(databases.open(QFile::encodeName(missing), {}));
    EXPECT_FALSE(QFileInfo::exists(missing)) << "the open created the file";

    const QString link = m_folder.filePath(QStringLiteral("link.sqlite"));
    // The link leads to a database that opens under its own name, so a refusal can only be due to
    // the link.
    ASSERT_TRUE(QFile::link(m_path, link));
    EXPECT_FALSE(databases.open(QFile::encodeName(link), {}));
}

TEST_F(ModuleReadOnlyDatabasesTest, WithoutTheModuleNothingOpensAndTheOpenerSaysWhy)
{
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    ModuleReadOnlyDatabases databases({empty.path()});
    // The file itself is a proper database, so the null result comes from the empty module folder.
    EXPECT_FALSE(open(databases));
    EXPECT_FALSE(databases.isLoaded());
    EXPECT_EQ(databases.errorString(), QStringLiteral("pierlane_read_only_databases.so was not found."));
}
