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

// A layer laid over the faces that draws nothing of its own, only its
// children where they are shown: a face drawing its frames straight into the
// window looks past the layer to those children.
class DrawsOnlyItsChildren {
public:
    virtual ~DrawsOnlyItsChildren() = default;
};

// Tells the nearest frame among `face`'s ancestors, if any.
void announceFaceFrames(QWidget& face, bool running);

} // namespace pierlane
