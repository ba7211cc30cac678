#include "agents/TokenUsageService.h"

namespace pierlane {

TokenUsageService::TokenUsageService(QObject* parent)
    : QObject(parent)
{
}

void TokenUsageService::configure(const TokenUsageSource& source)
{
    cancel();
    if (m_automatic) {
        m_automatic = false;
        emit automaticChanged();
    }
    setSource(source);
    if (onSourceChange)
        onSourceChange(source);
}

void TokenUsageService::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    emit isActiveChanged();
    if (!active)
        cancel();
}

void TokenUsageService::cancel()
{
    ++m_cancelCount;
}

void TokenUsageService::setSource(const std::optional<TokenUsageSource>& source)
{
    if (source == m_source)
        return;
    m_source = source;
    emit sourceChanged();
}

} // namespace pierlane
