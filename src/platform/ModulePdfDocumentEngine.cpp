/*
 * Opens and creates PDF documents through the engine that m_engine yields, each operation having
 * its own answer for a missing engine.
 */
#include "platform/ModulePdfDocumentEngine.h"

#include "platform/BackendModuleEntries.h"

namespace pierlane {

ModulePdfDocumentEngine::ModulePdfDocumentEngine(QStringList folders)
    : m_engine(QString::fromLatin1(PdfDocumentEngineModule::fileName), PdfDocumentEngineModule::engineSymbol,
               std::move(folders))
{
}

ModulePdfDocumentEngine::~ModulePdfDocumentEngine() = default;

PdfDocumentEngine::Opened ModulePdfDocumentEngine::open(const QByteArray& bytes,
                                                        std::optional<qint64> maximumPages) const
{
    const PdfDocumentEngine* engine = m_engine.get();
    // The status alone can't tell a missing engine from bytes the engine calls unreadable; the
    // second member is null here.
    if (!engine)
        return {OpenStatus::unreadable, nullptr};
    return engine->open(bytes, maximumPages);
}

std::unique_ptr<PdfNewDocument> ModulePdfDocumentEngine::createDocument() const
{
    const PdfDocumentEngine* engine = m_engine.get();
    // There is no status to return here, so null is the only sign that the engine is missing.
    return engine ? engine->createDocument() : nullptr;
}

bool ModulePdfDocumentEngine::isLoaded() const
{
    return m_engine.isLoaded();
}

} // namespace pierlane
