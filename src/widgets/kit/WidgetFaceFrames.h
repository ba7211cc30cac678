#pragma once

// A face that redraws itself on its own (a reading rolling in) tells the frame
// it sits in when those frames start and end. The frame can then paint what
// lies beneath it from the picture it kept of its last composed paint, so the
// dock beneath (its surface, the shadows, the edge) is not drawn again for
// every frame of the face.

class QWidget;

namespace pierlane {

class WidgetFaceFramesHost {
public:
    virtual ~WidgetFaceFramesHost() = default;
    // `running`: the face's own frames start (true) or ended (false).
    virtual void faceFramesChanged(bool running) = 0;
};

// Tells the nearest frame among `face`'s ancestors, if any.
void announceFaceFrames(QWidget& face, bool running);

} // namespace pierlane
