#pragma once

// The Layers tab of the editor's inspector: every layer the edit lays over
// the recording or mixes into it (annotations, extra sound, zoom regions),
// in the order the model keeps them, with the buttons that add a text at
// the playhead and import a sound file, and the volume of the recording's
// own sound. Selecting a row selects only that layer and moves the playhead
// to its start without playing; an annotation's text is edited in place;
// each row can be removed. The tab keeps no copy of the edit: it follows
// the model on every change, and each edit looks its layer up by id and
// writes the whole changed value back once (a layer gone meanwhile is
// written nothing).

#include "recorder/project/RecorderAnnotation.h"

#include <QUuid>
#include <QWidget>

#include <functional>
#include <vector>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace pierlane {

class ElidedLabel;
class RecorderLayerTextField;
class RecorderValueSlider;
class SystemAppearance;
class VideoEditModel;

class RecorderLayersInspector : public QWidget {
    Q_OBJECT
public:
    static constexpr int spacing = 12;

    struct AnnotationRow {
        QUuid id;
        QPushButton* select = nullptr;
        RecorderLayerTextField* text = nullptr;
        QPushButton* remove = nullptr;
    };
    struct AudioRow {
        QUuid id;
        ElidedLabel* name = nullptr;
        QPushButton* remove = nullptr;
    };
    struct ZoomRow {
        QUuid id;
        QPushButton* select = nullptr;
        QPushButton* remove = nullptr;
    };

    // `model` and `appearance` outlive the tab.
    RecorderLayersInspector(SystemAppearance& appearance, VideoEditModel& model, QWidget* parent = nullptr);
    ~RecorderLayersInspector() override;

    QPushButton* addTextButton() const { return m_addText; }
    QPushButton* importAudioButton() const { return m_importAudio; }
    RecorderValueSlider* volumeSlider() const { return m_volume; }
    const std::vector<AnnotationRow>& annotationRows() const { return m_annotations; }
    const std::vector<AudioRow>& audioRows() const { return m_audio; }
    const std::vector<ZoomRow>& zoomRows() const { return m_zooms; }

    // "Arrow · 00:03.25": the kind with a capital first letter, then the start.
    static QString annotationLabel(RecorderAnnotation::Kind kind, double start);
    // "Zoom · 00:03.25".
    static QString zoomLabel(double start);

private:
    void follow();
    void rebuildRows();
    void selectAnnotation(const QUuid& id);
    void selectZoom(const QUuid& id);
    void removeAnnotation(const QUuid& id);
    void removeAudio(const QUuid& id);
    void removeZoom(const QUuid& id);
    QString annotationText(const QUuid& id) const;
    void setAnnotationText(const QUuid& id, const QString& text);
    void setSourceVolume(double volume);
    // The layers' ids in list order, which decide the rows.
    std::vector<QUuid> layerIDs() const;

    SystemAppearance& m_appearance;
    VideoEditModel& m_model;
    QPushButton* m_addText = nullptr;
    QPushButton* m_importAudio = nullptr;
    RecorderValueSlider* m_volume = nullptr;
    QVBoxLayout* m_rowColumn = nullptr;
    std::vector<QWidget*> m_rowWidgets;
    std::vector<AnnotationRow> m_annotations;
    std::vector<AudioRow> m_audio;
    std::vector<ZoomRow> m_zooms;
    std::vector<QUuid> m_shownIDs;
};

} // namespace pierlane
