#pragma once

// The content of the editor's inspector panel for the tab chosen in the tab
// rail: a heading with the tab's title, then the tab's controls, in a
// vertical scroll view. Background: the editor look, the canvas background
// and its shadow, then the trim and scene controls. Cursor: the camera
// motion section, the pointer's look and the pointer the editor draws, and
// a zoom region at the playhead. Camera: the camera video and its overlay.
// Captions, Layers and Intelligence: their own inspectors. Settings: the
// keyboard shortcuts, a note on project files, the trim and scene controls.
//
// Every control writes straight into the model and shows what the model
// holds after each of its changes; the panel keeps no value of its own.
// While the model is busy or has nothing loaded the whole panel is
// disabled. A slider's drag and a field's typing are one undo step each.

#include "recorder/capture/RecordingMotionTrack.h"
#include "recorder/editor/kit/RecorderInspectorTab.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QAbstractButton;
class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace pierlane {

class RecorderMotionInspector;
class RecorderSceneControls;
class SystemAppearance;
class VideoEditModel;

class RecorderContextInspector : public QWidget {
    Q_OBJECT
public:
    // `appearance` and `model` outlive the panel.
    RecorderContextInspector(SystemAppearance& appearance, VideoEditModel& model, RecorderInspectorTab tab,
                             QWidget* parent = nullptr);
    ~RecorderContextInspector() override;

    RecorderInspectorTab tab() const { return m_tab; }
    // Shows another tab's content; values not yet applied in the old one
    // are dropped, every model value stays.
    void setTab(RecorderInspectorTab tab);

    QScrollArea* scrollArea() const { return m_scroll; }
    QLabel* heading() const { return m_heading; }
    // The tab's content under the heading.
    QWidget* content() const { return m_content; }
    // On the Background and Settings tabs only.
    RecorderSceneControls* sceneControls() const { return m_sceneControls; }
    // On the Cursor tab only.
    RecorderMotionInspector* motionInspector() const { return m_motion; }

    // The panel responds: something is loaded and the model is not busy.
    static bool responds(const VideoEditModel& model);
    // The editor can draw the pointer itself: a take whose system pointer
    // was left out of the video and whose pointer was sampled.
    static bool drawnPointerAvailable(const std::optional<RecordingMotionTrack>& track);
    // What the "Pointer size" slider writes: 0.5 ... 3, 1 for a value that
    // is not a number.
    static double pointerSizeWritten(double value);
    // What "Smoothing" and "Sway" write: 0 ... 1, 0.5 for a value that is
    // not a number.
    static double fractionWritten(double value);

private:
    void refresh();
    void build();
    void buildBackground(QVBoxLayout* stack);
    void buildCursor(QVBoxLayout* stack);
    void buildCamera(QVBoxLayout* stack);
    void buildSettings(QVBoxLayout* stack);
    void addSceneControls(QVBoxLayout* stack);

    SystemAppearance& m_appearance;
    VideoEditModel& m_model;
    RecorderInspectorTab m_tab;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_stack = nullptr;
    QLabel* m_heading = nullptr;
    QWidget* m_content = nullptr;
    RecorderSceneControls* m_sceneControls = nullptr;
    RecorderMotionInspector* m_motion = nullptr;
    // What each control of the tab shown does on a model change.
    std::vector<std::function<void()>> m_refreshers;
};

} // namespace pierlane
