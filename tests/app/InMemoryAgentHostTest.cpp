// The application over in-memory backends reaches its agent host through the
// composition root as the session does: the agents' activity reads the
// host's database from the in-memory databases, and the reply connector is
// there to send over the in-memory connections.

#include "agents/T3AgentActivityReader.h"
#include "app/support/TestApplication.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <gtest/gtest.h>

#include <optional>

using namespace pierlane;
using pierlane::testsupport::TestApplication;

TEST(InMemoryAgentHost, TheAgentsActivityReadsTheHostsThreadsFromTheDatabaseInMemory)
{
    TestApplication app;
    // The host's file is there, as the reader looks at it before it opens it.
    const QString path = T3AgentActivityReader::databasePath(app.agentHome());
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(QByteArray(4096, '\0')), 4096);
    }
    using Row = MemoryReadOnlyDatabases::Row;
    MemoryReadOnlyDatabases::Database database;
    database.statements.insert(
        T3AgentActivityReader::threadsStatement(),
        MemoryReadOnlyDatabases::rows({Row{QByteArray("thread-1"), QByteArray("codex"), QByteArray("s-1"),
                                           QByteArray("ready"), QByteArray("completed"), 0, 0, QVariant(),
                                           QVariant(), 1, 1, QByteArray("2026-03-01T11:59:00Z")}}));
    database.statements.insert(T3AgentActivityReader::titleStatement(), MemoryReadOnlyDatabases::rows({}));
    const QByteArray opened = QFile::encodeName(QFileInfo(path).canonicalFilePath());
    app.agentHostDatabases().setDatabase(opened, database);

    const std::shared_ptr<AgentActivityReading> reader = app.environment().agentActivityReader;
    ASSERT_NE(reader, nullptr);
    EXPECT_NE(app.environment().agentReplyConnector, nullptr);
    std::optional<AgentActivitySnapshotResult> answer;
    reader->poll(makeTokenUsageCancelFlag(), [&answer](AgentActivitySnapshotResult result) { answer = std::move(result); });
    for (int i = 0; i < 3000 && !answer; ++i) {
        QCoreApplication::processEvents();
        if (!answer)
            QThread::msleep(10);
    }

    ASSERT_TRUE(answer);
    ASSERT_TRUE(std::holds_alternative<AgentActivitySnapshot>(*answer));
    const AgentActivitySnapshot& snapshot = std::get<AgentActivitySnapshot>(*answer);
    ASSERT_EQ(snapshot.sessions.size(), 1U);
    EXPECT_EQ(snapshot.sessions[0].id, QStringLiteral("t3:thread-1"));
    EXPECT_EQ(snapshot.sessions[0].appName, QStringLiteral("T3 Code"));
    EXPECT_EQ(snapshot.unavailableSources, 0);
    ASSERT_FALSE(app.agentHostDatabases().opens().isEmpty());
    EXPECT_EQ(app.agentHostDatabases().opens()[0].path, opened);
}
