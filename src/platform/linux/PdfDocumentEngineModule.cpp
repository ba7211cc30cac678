// The entry of the PDF structure module: the application loads it the first
// time a PDF is opened or built (ModulePdfDocumentEngine), so that qpdf is
// mapped only from then on.

#include "platform/BackendModuleEntries.h"
#include "platform/linux/QpdfDocumentEngine.h"

extern "C" Q_DECL_EXPORT pierlane::PdfDocumentEngine* pierlane_create_pdf_document_engine()
{
    return new pierlane::QpdfDocumentEngine();
}
