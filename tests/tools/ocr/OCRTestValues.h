#pragma once

// What the recognition tests share: the standard limits as the behaviour
// must have them, and a plain white picture.

#include "tools/ocr/OCRValues.h"

#include <QImage>

namespace pierlane::ocrtest {

inline OCRLimits standardLimits()
{
    return {33'554'432, 32'768, 24'000'000, 4'096, 67'108'864, 2'097'152};
}

inline QImage picture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

} // namespace pierlane::ocrtest
