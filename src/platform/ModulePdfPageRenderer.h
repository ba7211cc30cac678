#pragma once

// PDF pages drawn by the Poppler backend built as a loadable module: Poppler
// and what it brings are mapped the first time a PDF is opened, never by a
// process that draws no page. Without the module every PDF opens as
// malformed.

#include "platform/BackendModule.h"
#include "platform/PdfPageRenderer.h"

namespace pierlane {

class ModulePdfPageRenderer : public PdfPageRenderer {
public:
    // Empty `folders`: the running executable's folder.
    explicit ModulePdfPageRenderer(QStringList folders = {});
    ~ModulePdfPageRenderer() override;

    PdfOpenResult open(const QByteArray& data) override;

    // Whether the module has been loaded.
    bool isLoaded() const;

private:
    BackendModuleObject<PdfPageRenderer> m_renderer;
};

} // namespace pierlane
