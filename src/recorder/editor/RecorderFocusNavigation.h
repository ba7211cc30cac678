#pragma once

// The thin bar under the editor that lists the moments at which the take's
// camera moved in to focus on something, one button per moment, and jumps
// the playhead there without playing. The moments come from the editor's
// camera path as it is published; without a path, or with no moment in it,
// the bar is hidden and takes no space. A moment outside the trim stays
// listed but cannot be chosen, and no moment can while the editor is busy.

#include "recorder/capture/RecordingMotionTrack.h"

#include <QWidget>

#include <optional>
#include <vector>

class QHBoxLayout;
class QLabel;
class QScrollArea;

namespace pierlane {

class PierLaneIcon;
class RecorderCaptureQuietButton;
class SystemAppearance;
class VideoEditModel;

class RecorderFocusNavigation : public QWidget {
    Q_OBJECT

public:
    // The most moments listed.
    static constexpr int momentLimit = 8;

    // `editor` and `appearance` outlive the bar.
    RecorderFocusNavigation(VideoEditModel& editor, SystemAppearance& appearance, QWidget* parent = nullptr);
    ~RecorderFocusNavigation() override;

    // Seconds on the camera path's clock, ascending, as the buttons show them.
    const std::vector<double>& moments() const { return m_moments; }
    // The button of moments()[index].
    RecorderCaptureQuietButton* momentButton(std::size_t index) const;

    static QString helpText(double time);
    static QString accessibleLabel(double time);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void followEditor();
    void rebuildButtons();
    void refreshEnabled();
    void jump(double time);

    VideoEditModel& m_editor;
    SystemAppearance& m_appearance;
    // The path the moments were taken from, to tell a new one from a repeat.
    std::optional<RecordingMotionTrack> m_seenTrack;
    std::vector<double> m_moments;
    PierLaneIcon* m_icon = nullptr;
    QLabel* m_title = nullptr;
    QScrollArea* m_scroll = nullptr;
    QHBoxLayout* m_buttonRow = nullptr;
    std::vector<RecorderCaptureQuietButton*> m_buttons;
};

} // namespace pierlane
