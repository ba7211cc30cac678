#pragma once

// The voice model chooser: three cards, one per tier, each offering to
// download, use or remove its model, with a running download's progress
// inline. It keeps no state of its own: everything it shows comes from the
// store and every action is a call of the store.

#include <QColor>
#include <QWidget>

namespace pierlane {

class ScriptModelStore;

class ScriptModelPicker : public QWidget {
    Q_OBJECT

public:
    // `accent` is the host's accent colour.
    ScriptModelPicker(ScriptModelStore& models, const QColor& accent, QWidget* parent = nullptr);
    ~ScriptModelPicker() override;

private:
    ScriptModelStore& m_models;
    QColor m_accent;
};

} // namespace pierlane
