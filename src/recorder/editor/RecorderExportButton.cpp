/*
 * Builds a menu of two exclusive choice groups and an export action, all acting directly on the
 * model. A choice copies the model's export settings, changes one field and writes them back; the
 * model's changed() signal then leads to refresh(), which sets the title, the enabled state and
 * the check marks. The button stores no choice itself, so the marks follow the model whatever
 * changed it.
 */
#include "recorder/editor/RecorderExportButton.h"

#include "recorder/editing/VideoEditModel.h"

#include <QActionGroup>
#include <QMenu>

namespace pierlane {

namespace {

using Resolution = RecorderExportSettings::Resolution;
using FrameRate = RecorderExportSettings::FrameRate;

// The menus list their items in the order of these arrays.
constexpr Resolution resolutions[] = {Resolution::source, Resolution::p1080, Resolution::p720};
constexpr FrameRate frameRates[] = {FrameRate::source, FrameRate::fps30, FrameRate::fps60};

// One exclusive, checkable item per choice in `menu`; picking one writes the
// edit's whole export settings with that one field changed.
template <class Value, std::size_t N, class Field>
void addChoices(QMenu* menu, VideoEditModel& model, const Value (&values)[N], Field field)
{
    // The group belongs to the menu and is destroyed with it.
    auto* group = new QActionGroup(menu);
    group->setExclusive(true);
    for (const Value value : values) {
        QAction* action = menu->addAction(RecorderExportButton::label(value));
        action->setCheckable(true);
        // checkCurrent() finds the current item by this number. Numbers are compared within one
        // menu, so a resolution and a frame rate may share one.
        action->setData(static_cast<int>(value));
        group->addAction(action);
        // The value and the member pointer are copied into the lambda, as both outlast this call;
        // the model is held by reference. The settings are read at the click, so a change made
        // since to the other field is kept.
        QObject::connect(action, &QAction::triggered, menu, [&model, value, field] {
            RecorderExportSettings settings = model.exportSettings();
            // The same choice again is no edit; the model would take an
            // equal value as none anyway.
            if (settings.*field == value)
                return;
            settings.*field = value;
            model.setExportSettings(settings);
        });
    }
}

// Checks the item of `current`, clears the others.
void checkCurrent(QMenu* menu, int current)
{
    // setChecked() does not emit triggered(), so marking the current item does not write to the
    // model.
    for (QAction* action : menu->actions())
        action->setChecked(action->data().toInt() == current);
}

} // namespace

QString RecorderExportButton::label(Resolution resolution)
{
    switch (resolution) {
    case Resolution::source:
        return QStringLiteral("Source");
    case Resolution::p1080:
        return QStringLiteral("1080p");
    case Resolution::p720:
        return QStringLiteral("720p");
    }
    // Reached only by a value outside the enumerators, which gets an empty label.
    return {};
}

QString RecorderExportButton::label(FrameRate frameRate)
{
    switch (frameRate) {
    case FrameRate::source:
        return QStringLiteral("Source");
    case FrameRate::fps30:
        return QStringLiteral("30 fps");
    case FrameRate::fps60:
        return QStringLiteral("60 fps");
    }
    return {};
}

RecorderExportButton::RecorderExportButton(VideoEditModel& model, QWidget* parent)
    : QToolButton(parent)
    , m_model(model)
{
    setPopupMode(QToolButton::InstantPopup);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    setToolTip(helpText);
    m_menu = new QMenu(this);
    m_resolutionMenu = m_menu->addMenu(QStringLiteral("Resolution"));
    addChoices(m_resolutionMenu, m_model, resolutions, &RecorderExportSettings::resolution);
    m_frameRateMenu = m_menu->addMenu(QStringLiteral("Frame rate"));
    addChoices(m_frameRateMenu, m_model, frameRates, &RecorderExportSettings::frameRate);
    m_export = m_menu->addAction(exportTitle);
    connect(m_export, &QAction::triggered, this, [this] { m_model.chooseExportDestination(); });
    setMenu(m_menu);

    connect(&m_model, &VideoEditModel::changed, this, &RecorderExportButton::refresh);
    // changed() reports later changes only, so the first state is read here.
    refresh();
}

RecorderExportButton::~RecorderExportButton() = default;

void RecorderExportButton::refresh()
{
    setText(m_model.exporting() ? exportingTitle : idleTitle);
    // One condition governs the button and its items: a valid trim is not enough while the model
    // is busy.
    const bool enabled = !m_model.isBusy() && m_model.validTrim();
    setEnabled(enabled);
    // The items follow too, so a menu still open when work starts does
    // nothing.
    m_resolutionMenu->menuAction()->setEnabled(enabled);
    m_frameRateMenu->menuAction()->setEnabled(enabled);
    m_export->setEnabled(enabled);
    checkCurrent(m_resolutionMenu, static_cast<int>(m_model.exportSettings().resolution));
    checkCurrent(m_frameRateMenu, static_cast<int>(m_model.exportSettings().frameRate));
}

} // namespace pierlane
