// The file search of the productivity service. No file manager on this
// desktop takes a saved search, so only the blank query has something to
// open: the home folder. Any other query says search is unavailable rather
// than pretending a search ran.

#include "widgets/personal/ProductivityService.h"

#include <QDesktopServices>
#include <QDir>
#include <QUrl>

namespace pierlane {

void ProductivityService::setFileQuery(const QString& query)
{
    if (query == m_fileQuery)
        return;
    m_fileQuery = query;
    emit fileQueryChanged();
}

bool ProductivityService::openLocation(const QUrl& url)
{
    if (m_environment.openUrl)
        return m_environment.openUrl(url);
    return QDesktopServices::openUrl(url);
}

void ProductivityService::findFiles()
{
    const QString query = m_fileQuery.trimmed();
    if (query.isEmpty()) {
        // The answer of the open is not checked, as for any folder shown.
        openLocation(QUrl::fromLocalFile(QDir::homePath()));
        return;
    }
    setStatus(searchUnavailableMessage);
}

} // namespace pierlane
