#include "agents/T3AgentActivityReader.h"

#include <QDir>

namespace pierlane {

QString T3AgentActivityReader::databasePath(const QString& home)
{
    return QDir(home).filePath(QStringLiteral(".t3/userdata/state.sqlite"));
}

T3AgentActivityReader::T3AgentActivityReader(QString databasePath)
    : m_databasePath(std::move(databasePath))
{
}

void T3AgentActivityReader::poll(TokenUsageCancelFlag cancel, std::function<void(AgentActivitySnapshotResult)> done)
{
    if (cancel && cancel->load()) {
        done(AgentActivityPollFailure::cancellation());
        return;
    }
    done(AgentActivitySnapshot{});
}

} // namespace pierlane
