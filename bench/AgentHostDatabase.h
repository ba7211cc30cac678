#pragma once

// The agent host's state databases of the benchmarks: each made once per run
// by the sqlite3 shell in a temporary folder of its own, the large ones
// taking seconds.

#include "support/AgentHostSchema.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <map>
#include <memory>
#include <string>

// A script of the sqlite3 shell that makes the host's tables, as the tests
// make them, with the index the host keeps on turns, then runs `rows`.
inline QByteArray agentHostScript(const char* rows)
{
    return QByteArray("PRAGMA journal_mode=DELETE;\nPRAGMA synchronous=OFF;\n") + pierlane::testsupport::agentHostSchema
        + "CREATE INDEX projection_turns_by_thread ON projection_turns(thread_id, turn_id);\n" + rows;
}

struct AgentHostDatabase {
    QTemporaryDir folder;
    QString path;
    // Why the database could not be made; empty when it was.
    QString error;
};

// The database `script` makes, made the first time `name` is asked for and
// kept for the rest of the run.
inline const AgentHostDatabase& agentHostDatabase(const std::string& name, const QByteArray& script)
{
    static std::map<std::string, std::unique_ptr<AgentHostDatabase>> databases;
    std::unique_ptr<AgentHostDatabase>& database = databases[name];
    if (!database) {
        auto made = std::make_unique<AgentHostDatabase>();
        made->path = made->folder.filePath(QStringLiteral("state.sqlite"));
        QProcess shell;
        shell.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), QStringLiteral("-bail"), made->path});
        if (!shell.waitForStarted()) {
            made->error = QStringLiteral("sqlite3 is not installed");
        } else {
            shell.write(script);
            shell.closeWriteChannel();
            if (!shell.waitForFinished(600'000) || shell.exitCode() != 0)
                made->error = QString::fromLocal8Bit(shell.readAllStandardError());
        }
        database = std::move(made);
    }
    return *database;
}
