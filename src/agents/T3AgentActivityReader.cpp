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

AgentActivityPollResult T3AgentActivityReader::poll(const std::atomic<bool>* cancelled)
{
    if (cancelled && cancelled->load())
        return AgentActivityPollFailure::cancellation();
    return AgentActivitySnapshot{};
}

} // namespace pierlane
