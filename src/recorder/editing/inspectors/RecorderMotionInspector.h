#pragma once

// The camera-motion section at the top of the inspector's Cursor tab: camera
// motion on or off, how the camera moves and eases, the strongest zoom it
// may use, the focus points added by hand (jump to one, remove one) and a
// reset of every motion edit. A video without a camera path only explains
// how to get one. The zoom slider's value is its own while it is dragged;
// the model takes it once, when the drag ends.

#include <QUuid>
#include <QWidget>

#include <utility>
#include <vector>

class QAbstractButton;
class QCheckBox;
class QLabel;
class QSlider;
class QVBoxLayout;

namespace pierlane {

class InspectorSegments;
class SystemAppearance;
class VideoEditModel;

class RecorderMotionInspector : public QWidget {
    Q_OBJECT
public:
    // What the zoom slider shows before the model's value arrives, and what
    // a value that is not a number commits as.
    static constexpr double initialZoom = 1.65;
    static constexpr double zoomStep = 0.05;

    // `appearance` and `model` outlive the section.
    RecorderMotionInspector(SystemAppearance& appearance, VideoEditModel& model, QWidget* parent = nullptr);

    // Shows the model's values; follows the model's changes by itself.
    void refresh();

    double zoom() const { return m_zoom; }

    QLabel* heading() const { return m_heading; }
    // The full controls, shown while the video has a camera path.
    QWidget* controls() const { return m_controls; }
    // The two-line explanation otherwise.
    QWidget* explanation() const { return m_explanation; }
    QCheckBox* enabledToggle() const { return m_enabled; }
    QWidget* settingsGroup() const { return m_settings; }
    InspectorSegments* presetPicker() const { return m_preset; }
    InspectorSegments* easingPicker() const { return m_easing; }
    QLabel* presetDescription() const { return m_presetText; }
    QLabel* easingDescription() const { return m_easingText; }
    QLabel* zoomReadout() const { return m_zoomReadout; }
    QSlider* zoomSlider() const { return m_zoomSlider; }
    QAbstractButton* resetButton() const { return m_reset; }
    // Shown while there are added focus points.
    QWidget* focusList() const { return m_focusList; }
    QLabel* focusHeading() const { return m_focusHeading; }
    // One jump and one remove button per focus point, in stored order.
    const std::vector<QAbstractButton*>& focusJumpButtons() const { return m_jumps; }
    const std::vector<QAbstractButton*>& focusRemoveButtons() const { return m_removes; }

    // "1.65×": two decimals and the multiplication sign.
    static QString zoomText(double zoom);
    // The value a slider commit writes: clamped to 1 ... 2, 1.65 when not
    // finite.
    static double committedZoom(double zoom);

private:
    void showZoom(double zoom);
    void commitZoom();
    void rebuildFocusRows();

    SystemAppearance& m_appearance;
    VideoEditModel& m_model;
    double m_zoom = initialZoom;
    // The zoom strength the section last saw in the model.
    double m_modelZoom = initialZoom;

    QLabel* m_heading = nullptr;
    QWidget* m_controls = nullptr;
    QWidget* m_explanation = nullptr;
    QCheckBox* m_enabled = nullptr;
    QWidget* m_settings = nullptr;
    InspectorSegments* m_preset = nullptr;
    InspectorSegments* m_easing = nullptr;
    QLabel* m_presetText = nullptr;
    QLabel* m_easingText = nullptr;
    QLabel* m_zoomReadout = nullptr;
    QSlider* m_zoomSlider = nullptr;
    QAbstractButton* m_reset = nullptr;
    QWidget* m_focusList = nullptr;
    QLabel* m_focusHeading = nullptr;
    QVBoxLayout* m_focusRows = nullptr;
    std::vector<QWidget*> m_rowWidgets;
    std::vector<QAbstractButton*> m_jumps;
    std::vector<QAbstractButton*> m_removes;
    // The focus points the rows were made for, by id and time.
    std::vector<std::pair<QUuid, double>> m_shownFocus;
};

} // namespace pierlane
