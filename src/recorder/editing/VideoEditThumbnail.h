#pragma once

// One frame of the editor's filmstrip.

#include <QImage>

namespace pierlane {

struct VideoEditThumbnail {
    int id = 0;
    QImage image;
};

} // namespace pierlane
