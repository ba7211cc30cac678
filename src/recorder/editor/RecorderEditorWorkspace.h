#pragma once

// The frame of the video editor around the canvas the host gives it: a rail
// of inspector tabs on the leading edge, the chosen tab's inspector panel,
// the canvas column (aspect and crop controls, the canvas, the transport
// bar) and, across the bottom, the scene strip. The panel holds the context
// inspector, which shows the chosen tab's controls. At 820 points and wider the
// panel docks beside the canvas; narrower, it floats over the canvas's
// leading part. Selecting a zoom region, annotation, caption or sound in the
// editor brings its tab forward.
//
// Whether the panel shows belongs to the host (a two-way binding: the host
// sets it with setShowsInspector() and follows showsInspectorChanged()); the
// selected tab is the workspace's own and starts at Background.

#include "recorder/editor/kit/RecorderInspectorTab.h"

#include <QUuid>
#include <QWidget>

#include <optional>
#include <vector>

class QComboBox;
class QGraphicsDropShadowEffect;
class QToolButton;

namespace pierlane {

class RecorderContextInspector;
class RecorderEditorTransport;
class RecorderIconButton;
class RecorderLayerTimeline;
class SystemAppearance;
class VideoEditModel;

class RecorderEditorWorkspace : public QWidget {
    Q_OBJECT

public:
    static constexpr int wideWidth = 820;
    static constexpr int railWidth = 52;
    static constexpr int inspectorWidth = 264;
    static constexpr int canvasControlsHeight = 38;

    // `preview` (the canvas) becomes the workspace's child, shown unchanged.
    RecorderEditorWorkspace(VideoEditModel& model, SystemAppearance& appearance, bool showsInspector, QWidget* preview,
                            QWidget* parent = nullptr);
    ~RecorderEditorWorkspace() override;

    bool showsInspector() const { return m_showsInspector; }
    void setShowsInspector(bool shows);
    RecorderInspectorTab tab() const { return m_tab; }
    // The rail's click on a tab: another tab is chosen and shown; the
    // chosen one hides or shows the panel.
    void selectTab(RecorderInspectorTab tab);

    // Wide enough to dock the panel beside the canvas.
    bool isWide() const;
    // The panel (null when not shown), whether it floats, and the context
    // inspector it shows.
    QWidget* inspectorPanel() const;
    bool inspectorFloats() const;
    RecorderContextInspector* inspector() const { return m_inspector; }

    QWidget* preview() const { return m_preview; }
    QWidget* canvasColumn() const { return m_column; }
    RecorderIconButton* railButton(RecorderInspectorTab tab) const;
    RecorderIconButton* shortcutsButton() const { return m_shortcuts; }
    QWidget* canvasControls() const { return m_controls; }
    QComboBox* aspectPicker() const { return m_aspect; }
    QToolButton* cropButton() const { return m_crop; }
    RecorderEditorTransport* transport() const { return m_transport; }
    RecorderLayerTimeline* sceneStrip() const { return m_scenes; }

signals:
    // The workspace itself showed or hid the panel: the host's value is to
    // follow.
    void showsInspectorChanged(bool shows);
    void tabChanged(pierlane::RecorderInspectorTab tab);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void relayout();
    void refreshRail();
    void openTab(RecorderInspectorTab tab);
    void writeShowsInspector(bool shows);
    void followSelection(std::optional<QUuid>& seen, const std::optional<QUuid>& now, RecorderInspectorTab tab);

    VideoEditModel& m_model;
    SystemAppearance& m_appearance;
    bool m_showsInspector;
    RecorderInspectorTab m_tab = RecorderInspectorTab::frame;
    QWidget* m_preview;
    QWidget* m_rail = nullptr;
    std::vector<RecorderIconButton*> m_tabButtons;
    RecorderIconButton* m_shortcuts = nullptr;
    QWidget* m_panel = nullptr;
    RecorderContextInspector* m_inspector = nullptr;
    QGraphicsDropShadowEffect* m_shadow = nullptr;
    QWidget* m_column = nullptr;
    QWidget* m_controls = nullptr;
    QComboBox* m_aspect = nullptr;
    QToolButton* m_crop = nullptr;
    RecorderEditorTransport* m_transport = nullptr;
    RecorderLayerTimeline* m_scenes = nullptr;
    // The selections last seen, so that only a change opens a tab.
    std::optional<QUuid> m_seenAnnotation;
    std::optional<QUuid> m_seenCaption;
    std::optional<QUuid> m_seenZoom;
    std::optional<QUuid> m_seenAudio;
};

} // namespace pierlane
