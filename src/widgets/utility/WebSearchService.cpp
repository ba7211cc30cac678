#include "widgets/utility/WebSearchService.h"

namespace pierlane {

WebSearchService::WebSearchService(QObject* parent)
    : QObject(parent)
{
}

void WebSearchService::search(const QString& text, const std::function<void(std::optional<QString>)>& completion)
{
    Q_UNUSED(text);
    // No search provider is wired up yet: report that plainly.
    if (m_status != unavailableMessage) {
        m_status = unavailableMessage;
        emit statusChanged();
    }
    if (completion)
        completion(unavailableMessage);
}

} // namespace pierlane
