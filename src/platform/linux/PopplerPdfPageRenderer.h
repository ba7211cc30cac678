#pragma once

// PDF pages drawn by Poppler (poppler-qt6) with its Splash rasteriser, text
// and line art antialiased. Poppler's messages about damaged files go
// nowhere: a file that cannot be read answers malformed instead.

#include "platform/PdfPageRenderer.h"

namespace pierlane {

class PopplerPdfPageRenderer : public PdfPageRenderer {
public:
    PopplerPdfPageRenderer();

    PdfOpenResult open(const QByteArray& data) override;
};

} // namespace pierlane
