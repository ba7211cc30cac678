#include "tools/voice/views/ScriptModelPicker.h"

#include "tools/voice/ScriptModelStore.h"

#include <QLabel>
#include <QVBoxLayout>

namespace pierlane {

// Not available yet: the picker says so.
ScriptModelPicker::ScriptModelPicker(ScriptModelStore& models, const QColor& accent, QWidget* parent)
    : QWidget(parent), m_models(models), m_accent(accent)
{
    setObjectName(QStringLiteral("PierLane.Script.ModelPicker"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Voice models are not available yet."), this));
}

ScriptModelPicker::~ScriptModelPicker() = default;

} // namespace pierlane
