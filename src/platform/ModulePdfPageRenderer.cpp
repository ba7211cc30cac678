/*
 * Opens PDF data through the renderer that m_renderer yields, asking the holder at each call.
 */
#include "platform/ModulePdfPageRenderer.h"

#include "platform/BackendModuleEntries.h"

namespace pierlane {

ModulePdfPageRenderer::ModulePdfPageRenderer(QStringList folders)
    : m_renderer(QString::fromLatin1(PdfPageRendererModule::fileName), PdfPageRendererModule::rendererSymbol,
                 std::move(folders))
{
}

ModulePdfPageRenderer::~ModulePdfPageRenderer() = default;

PdfOpenResult ModulePdfPageRenderer::open(const QByteArray& data)
{
    PdfPageRenderer* renderer = m_renderer.get();
    // A missing renderer shares its status with data found malformed, so callers that must tell
    // them apart need isLoaded().
    if (!renderer)
        return {PdfOpenResult::Status::malformed, nullptr};
    return renderer->open(data);
}

bool ModulePdfPageRenderer::isLoaded() const
{
    return m_renderer.isLoaded();
}

} // namespace pierlane
