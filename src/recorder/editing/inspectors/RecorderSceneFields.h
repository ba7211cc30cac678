#pragma once

// The trim and scene controls at the end of the inspector's Background and
// Settings tabs: the export range ("Export trim"), typed in seconds or taken
// from the playhead, and, while a scene is selected, that scene's source
// range and speed ("Selected scene"). The typed source range is held here
// until "Apply scene trim" hands it to the model; it starts again from the
// scene whenever the scene, its range or its speed changes.

#include "recorder/project/RecorderClip.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QAbstractButton;

namespace pierlane {

class InspectorPicker;
class RecorderControlGroup;
class RecorderNumberField;
class SystemAppearance;
class VideoEditModel;

// The selected scene's pending source range and its "Apply scene trim"
// button: three rows of the "Selected scene" group.
class RecorderSceneFields : public QWidget {
    Q_OBJECT
public:
    using Apply = std::function<void(double start, double end)>;

    RecorderSceneFields(const RecorderClip& clip, Apply apply, double start, double end,
                        std::function<void(bool)> editing, QWidget* parent = nullptr);
    ~RecorderSceneFields() override;

    const RecorderClip& clip() const { return m_clip; }
    double start() const { return m_start; }
    double end() const { return m_end; }
    RecorderNumberField* startField() const { return m_startField; }
    RecorderNumberField* endField() const { return m_endField; }
    QAbstractButton* applyButton() const { return m_apply; }

    // The scene's identity: its id, start, end and speed, each in its
    // shortest decimal text, joined by "-". A new key drops what was typed.
    static QString key(const RecorderClip& clip);
    // `clip` with the pending range passes the scene rule.
    static bool canApply(const RecorderClip& clip, double start, double end);

private:
    void refresh();

    RecorderClip m_clip;
    Apply m_applyAction;
    double m_start = 0;
    double m_end = 0;
    RecorderNumberField* m_startField = nullptr;
    RecorderNumberField* m_endField = nullptr;
    QAbstractButton* m_apply = nullptr;
};

class RecorderSceneControls : public QWidget {
    Q_OBJECT
public:
    // `appearance` and `model` outlive the controls.
    RecorderSceneControls(SystemAppearance& appearance, VideoEditModel& model, QWidget* parent = nullptr);
    ~RecorderSceneControls() override;

    // Shows the model's values; the owner calls it on every model change.
    void refresh();

    RecorderControlGroup* trimGroup() const { return m_trimGroup; }
    RecorderNumberField* trimStartField() const { return m_trimStart; }
    RecorderNumberField* trimEndField() const { return m_trimEnd; }
    QAbstractButton* startHereButton() const { return m_startHere; }
    QAbstractButton* endHereButton() const { return m_endHere; }
    // Shown only while a scene is selected.
    RecorderControlGroup* sceneGroup() const { return m_sceneGroup; }
    // The fields of the selected scene; none without one.
    RecorderSceneFields* sceneFields() const { return m_fields; }
    InspectorPicker* speedPicker() const { return m_speed; }

    // 0.25, 0.5, 1, 1.5, 2, 4.
    static const std::vector<double>& speeds();
    // Two decimals and "×": "0.25×".
    static QString speedLabel(double speed);

private:
    // The selected scene as the model has it; none when none is selected or
    // the selection names no scene.
    const RecorderClip* selectedScene() const;

    VideoEditModel& m_model;
    RecorderControlGroup* m_trimGroup = nullptr;
    RecorderNumberField* m_trimStart = nullptr;
    RecorderNumberField* m_trimEnd = nullptr;
    QAbstractButton* m_startHere = nullptr;
    QAbstractButton* m_endHere = nullptr;
    RecorderControlGroup* m_sceneGroup = nullptr;
    QWidget* m_sceneRows = nullptr;
    RecorderSceneFields* m_fields = nullptr;
    QString m_fieldsKey;
    InspectorPicker* m_speed = nullptr;
    // Each field's typing is one step.
    std::function<void(bool)> m_trimStartEditing;
    std::function<void(bool)> m_trimEndEditing;
};

} // namespace pierlane
