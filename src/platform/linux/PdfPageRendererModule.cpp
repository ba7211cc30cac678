// The entry of the PDF page module: the application loads it the first time
// a PDF page is drawn (ModulePdfPageRenderer), so that Poppler is mapped only
// from then on.

#include "platform/BackendModuleEntries.h"
#include "platform/linux/PopplerPdfPageRenderer.h"

extern "C" Q_DECL_EXPORT pierlane::PdfPageRenderer* pierlane_create_pdf_page_renderer()
{
    return new pierlane::PopplerPdfPageRenderer();
}
