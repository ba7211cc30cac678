#pragma once

// Agent host databases for the tests, made and held by the sqlite3 shell, a
// program of its own as the host is.

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace pierlane::agentHostTest {

// Runs a script through the sqlite3 shell on a database.
inline void runSqlite(const QString& database, const QString& script)
{
    QProcess shell;
    shell.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), QStringLiteral("-bail"), database});
    ASSERT_TRUE(shell.waitForStarted()) << "sqlite3 is not installed";
    shell.write(script.toUtf8());
    shell.closeWriteChannel();
    ASSERT_TRUE(shell.waitForFinished(60'000));
    ASSERT_EQ(shell.exitCode(), 0) << shell.readAllStandardError().toStdString();
}

// A process of the sqlite3 shell that keeps a transaction open until it is
// destroyed, as the host does while it writes.
class HeldTransaction {
public:
    HeldTransaction(const QString& database, const QString& statements)
    {
        m_shell.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), database});
        if (!m_shell.waitForStarted())
            return;
        m_shell.write((statements + QStringLiteral("\nSELECT 'held';\n")).toUtf8());
        QByteArray out;
        while (!out.contains("held") && m_shell.waitForReadyRead(30'000))
            out += m_shell.readAllStandardOutput();
        m_held = out.contains("held");
    }
    ~HeldTransaction()
    {
        m_shell.write("ROLLBACK;\n");
        m_shell.closeWriteChannel();
        if (!m_shell.waitForFinished(30'000)) {
            m_shell.kill();
            m_shell.waitForFinished();
        }
    }
    bool held() const { return m_held; }

private:
    QProcess m_shell;
    bool m_held = false;
};


} // namespace pierlane::agentHostTest
