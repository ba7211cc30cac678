#pragma once

// What the workflow tests run with: the real services a run is put
// together from, and the executor's events and ends as the tests write what
// they expect.

#include "tools/conversion/FileConversionService.h"
#include "tools/conversion/ImageCodecs.h"
#include "tools/workflows/WendoTaskExecutor.h"

#include <QString>
#include <QUrl>

namespace pierlane::workflowtest {

using Event = WendoTaskExecutionEvent;
using Done = WendoTaskExecutor::Done;

// The converter's queue, the PDF engine and renderer for combining, the
// presentations through `presentations`, and the plans as this machine's
// converter allows them.
inline WendoTaskExecutor::Services realServices(FileConversionService& conversion, const ImageCodecs& codecs,
                                                const PdfDocumentEngine& engine, PdfPageRenderer& renderer,
                                                WendoTaskExecutor::PresentationExport presentations)
{
    WendoTaskExecutor::Services services;
    services.convertImage = WendoTaskExecutor::conversionThrough(conversion);
    services.pdfEngine = &engine;
    services.pdfRenderer = &renderer;
    services.exportPresentation = std::move(presentations);
    services.capabilities = WendoTaskPolicy::capabilitiesOf(codecs);
    return services;
}

inline const Done completed = std::monostate{};

inline Event status(const QString& text)
{
    return Event::statusLine(text);
}
inline Event saved(const QUrl& url, const char* format)
{
    return Event::savedOutput({url, QString::fromUtf8(format)});
}

} // namespace pierlane::workflowtest
