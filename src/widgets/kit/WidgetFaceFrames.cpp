/*
 * Walks up from the face's parent and notifies only the first ancestor that implements the host
 * interface; without one, nothing happens.
 */
#include "widgets/kit/WidgetFaceFrames.h"

#include <QWidget>

namespace pierlane {

void announceFaceFrames(QWidget& face, bool running)
{
    for (QWidget* ancestor = face.parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        if (auto* host = dynamic_cast<WidgetFaceFramesHost*>(ancestor)) {
            host->faceFramesChanged(running);
            return;
        }
    }
}

} // namespace pierlane
