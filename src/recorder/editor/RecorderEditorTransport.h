#pragma once

// The bar under the editor's canvas: the "Add Layer" menu, the split button,
// the playhead and length readouts around go-to-start, play/pause and
// go-to-end, and the preview volume. It keeps no state: every readout is
// read from the model on each change and every control calls the model.
// The whole bar, its space-bar shortcut included, is disabled while the
// model is busy or nothing is loaded.

#include <QWidget>

#include <functional>

class QAbstractButton;
class QAction;
class QLabel;
class QMenu;
class QShortcut;
class QSlider;
class QToolButton;

namespace pierlane {

class RecorderIconButton;
class SystemAppearance;
class VideoEditModel;

class RecorderEditorTransport : public QWidget {
    Q_OBJECT

public:
    static constexpr int barHeight = 44;

    RecorderEditorTransport(VideoEditModel& model, SystemAppearance& appearance, QWidget* parent = nullptr);
    ~RecorderEditorTransport() override;

    // The controls, as tests and screen readers reach them.
    QToolButton* addLayerButton() const { return m_addLayer; }
    QMenu* addLayerMenu() const { return m_menu; }
    RecorderIconButton* splitButton() const { return m_split; }
    QToolButton* startButton() const { return m_start; }
    QAbstractButton* playButton() const;
    QToolButton* endButton() const { return m_end; }
    QLabel* playheadReadout() const { return m_playhead; }
    QLabel* lengthReadout() const { return m_length; }
    QSlider* volumeSlider() const { return m_volume; }
    QShortcut* playShortcut() const { return m_space; }

    // The symbol the play button shows now, and how far right of centre.
    QString playSymbol() const;
    int playSymbolOffset() const;

    // Slider positions over the volume range 0...1.
    static constexpr int volumeSteps = 1000;

private:
    class PlayButton;

    void refresh();
    QAction* addItem(const QString& title, const QString& symbol, std::function<void()> action);

    VideoEditModel& m_model;
    SystemAppearance& m_appearance;
    QToolButton* m_addLayer = nullptr;
    QMenu* m_menu = nullptr;
    RecorderIconButton* m_split = nullptr;
    QLabel* m_playhead = nullptr;
    QToolButton* m_start = nullptr;
    PlayButton* m_play = nullptr;
    QToolButton* m_end = nullptr;
    QLabel* m_length = nullptr;
    QSlider* m_volume = nullptr;
    QShortcut* m_space = nullptr;
};

} // namespace pierlane
