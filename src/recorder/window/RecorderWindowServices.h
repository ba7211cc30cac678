#pragma once

// What the recorder window's views work with: the one recording session and
// its options, the window's editing model, the webcam and the device lists,
// and the window controller's hand-over to the floating controls. Every
// member outlives the views; the views keep no copy of the session's or the
// model's state.

#include "platform/CaptureDevices.h"

#include <QList>

#include <functional>

namespace pierlane {

class RecordingCameraCapture;
class RecordingOptions;
class RecordingSession;
class ScreenCapturePermission;
class SystemAppearance;
class VideoEditModel;
class VideoEditPanels;

struct RecorderWindowServices {
    RecordingSession* session = nullptr;
    RecordingOptions* options = nullptr;
    VideoEditModel* editor = nullptr;
    // The editor's panels, for the import button's open panel; none: it
    // chooses nothing.
    VideoEditPanels* panels = nullptr;
    // The session's screen-recording permission; none: no permission row.
    ScreenCapturePermission* permission = nullptr;
    // The webcam whose preview the options show; none: no preview.
    RecordingCameraCapture* camera = nullptr;
    // The connected microphones and cameras, read afresh each time a device
    // picker is filled; none: only "System default".
    std::function<QList<CaptureDevice>()> microphones;
    std::function<QList<CaptureDevice>()> cameras;
    // Hands the user over to the floating controls (the window controller's
    // showFloatingControls()); none: nothing.
    std::function<void()> showFloatingControls;
    // The Reduce Motion and Reduce Transparency settings; none: both off.
    SystemAppearance* appearance = nullptr;
};

} // namespace pierlane
