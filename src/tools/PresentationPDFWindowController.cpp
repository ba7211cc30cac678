/*
 * Counts show requests and keeps the latest URL list, which replaces the previous one even when
 * empty.
 */
#include "tools/PresentationPDFWindowController.h"

namespace pierlane {

PresentationPDFWindowController::PresentationPDFWindowController(QObject* parent)
    : QObject(parent)
{
}

void PresentationPDFWindowController::show(const QList<QUrl>& urls)
{
    ++m_showCount;
    m_lastUrls = urls;
}

} // namespace pierlane
