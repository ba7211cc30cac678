#pragma once

// The scene strip under the editor's canvas: a scrolling row of scene chips
// in play order, the trim filmstrip, and the scene commands (split at the
// playhead, earlier, later, remove, reset trim). It keeps no state: chips
// read their scene from the model when drawn, and every command is a model
// operation, enabled by the model's answers. The whole strip is disabled
// while the model is busy.

#include <QWidget>

#include <vector>

class QHBoxLayout;
class QPushButton;
class QScrollArea;

namespace pierlane {

class RecorderSceneChip;
class SystemAppearance;
class VideoEditFilmstrip;
class VideoEditModel;

class RecorderLayerTimeline : public QWidget {
    Q_OBJECT

public:
    static constexpr int stripHeight = 202;
    static constexpr int sceneRowHeight = 54;

    RecorderLayerTimeline(VideoEditModel& model, SystemAppearance& appearance, QWidget* parent = nullptr);
    ~RecorderLayerTimeline() override;

    // One chip per scene, in play order.
    const std::vector<RecorderSceneChip*>& chips() const { return m_chips; }

    QScrollArea* sceneRow() const { return m_scroll; }
    VideoEditFilmstrip* filmstrip() const { return m_filmstrip; }
    QPushButton* splitButton() const { return m_split; }
    QPushButton* earlierButton() const { return m_earlier; }
    QPushButton* laterButton() const { return m_later; }
    QPushButton* removeButton() const { return m_remove; }
    QPushButton* resetTrimButton() const { return m_resetTrim; }

    // A click on the chip of the scene at `index`: no layer stays selected,
    // the scene is, and the playhead goes to its start without playing.
    void selectScene(qsizetype index);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    VideoEditModel& m_model;
    SystemAppearance& m_appearance;
    QScrollArea* m_scroll = nullptr;
    QHBoxLayout* m_chipRow = nullptr;
    std::vector<RecorderSceneChip*> m_chips;
    VideoEditFilmstrip* m_filmstrip = nullptr;
    QPushButton* m_split = nullptr;
    QPushButton* m_earlier = nullptr;
    QPushButton* m_later = nullptr;
    QPushButton* m_remove = nullptr;
    QPushButton* m_resetTrim = nullptr;
};

} // namespace pierlane
