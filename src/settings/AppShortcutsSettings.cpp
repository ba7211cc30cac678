/*
 * Builds the page's controls once and afterwards keeps them in step with the configuration behind
 * m_binding. User input travels one way, from a control's signal through the binding's edit() or
 * the store. What the page shows travels the other way, through refresh(), which reads the
 * binding's shown() configuration and sets each control from it. The store's change signals and
 * the mirroring switch both lead to refresh(). The shortcut rows alone are made again, and only
 * when the shortcuts or the mirroring state differ from those last shown.
 */
#include "settings/AppShortcutsSettings.h"

#include "dock/model/DockStore.h"
#include "dock/model/NativeDockSnapshot.h"
#include "platform/ApplicationName.h"
#include "settings/DockLayoutSettings.h"
#include "settings/SettingsPageParts.h"
#include "settings/SettingsSlider.h"
#include "widgets/kit/SettingsSection.h"
#include "widgets/kit/SettingsStyle.h"
#include "widgets/kit/SettingsToggle.h"
#include "widgets/utility/AppIconCache.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace pierlane {

namespace {

// Upper end of both steppers, and also the count that stands for "no limit" among the running
// apps.
constexpr int stepperUpper = 32;

// An absent limit reads as 32, and a stored one is brought into the range: 40 shows as 32 and -3
// as 0.
int runningShown(const DockConfiguration& configuration)
{
    return std::clamp(configuration.runningAppLimit.value_or(stepperUpper), 0, stepperUpper);
}

} // namespace

// The buttons only report a wanted value; m_count changes solely in setCount(), so the label moves
// once the owner passes the accepted count back.
SettingsStepper::SettingsStepper(const QString& prefix, int lower, int upper, QWidget* parent)
    : QWidget(parent)
    , m_prefix(prefix)
    , m_lower(lower)
    , m_upper(upper)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    m_label = new QLabel(this);
    row->addWidget(m_label);
    m_down = new QToolButton(this);
    m_down->setText(QStringLiteral("−"));
    m_down->setAccessibleName(QStringLiteral("Decrement"));
    m_up = new QToolButton(this);
    m_up->setText(QStringLiteral("+"));
    m_up->setAccessibleName(QStringLiteral("Increment"));
    row->addWidget(m_down);
    row->addWidget(m_up);
    row->addStretch(1);
    // A step starts from the count shown and stays within the range.
    connect(m_down, &QToolButton::clicked, this,
            [this] { emit stepped(std::clamp(m_count - 1, m_lower, m_upper)); });
    connect(m_up, &QToolButton::clicked, this, [this] { emit stepped(std::clamp(m_count + 1, m_lower, m_upper)); });
    // Has to come after the label and both buttons exist, since setCount() uses all three. It
    // emits nothing.
    setCount(lower);
}

// Keeps the count as given, without clamping. With a range of 0 to 32 and a count of 40, the label
// says 40, the step up is disabled, and a step down emits clamp(39, 0, 32), which is 32.
void SettingsStepper::setCount(int count)
{
    m_count = count;
    m_label->setText(m_prefix + QString::number(count));
    setAccessibleName(m_label->text());
    m_down->setEnabled(count > m_lower);
    m_up->setEnabled(count < m_upper);
}

AppShortcutsSettings::AppShortcutsSettings(DockStore& store, std::optional<DockContentTarget> target, QWidget* parent)
    : QScrollArea(parent)
    , m_binding(store, std::move(target))
{
    setObjectName(QStringLiteral("AppShortcutsSettings"));
    QVBoxLayout* stack = prepareSettingsPage(this, QStringLiteral("AppShortcutsSettings.content"));
    QWidget* content = stack->parentWidget();
    stack->setSpacing(14);

    m_mirrorBlock = new QWidget(content);
    auto* mirror = new QVBoxLayout(m_mirrorBlock);
    mirror->setContentsMargins(0, 0, 0, 0);
    m_mirror = new SettingsToggle(QStringLiteral("Mirror system dock apps, order and size"), m_mirrorBlock);
    // clicked comes from the user and not from setChecked(), so refresh() can set the toggle
    // without starting another edit.
    connect(m_mirror, &QAbstractButton::clicked, this, &AppShortcutsSettings::setMirroring);
    mirror->addWidget(m_mirror);
    mirror->addWidget(settingsCaption(QStringLiteral("Follows changes to your system dock. Turn off mirroring to "
                                                     "edit this profile independently."),
                                      m_mirrorBlock));
    stack->addWidget(m_mirrorBlock);

    // The lambdas below hold this pointer. It stays good because the binding is a member of the
    // page, and the page, being a QObject, is never copied or moved.
    const DockContentBinding* binding = &m_binding;
    auto* controls = new QHBoxLayout;
    controls->setContentsMargins(0, 16, 0, 0);
    m_iconStyle = new QComboBox(content);
    m_iconStyle->setAccessibleName(QStringLiteral("Icon style"));
    m_iconStyle->addItem(QStringLiteral("Native app icons"), int(DockIconStyle::native));
    m_iconStyle->addItem(QStringLiteral("Monochrome icons"), int(DockIconStyle::monochrome));
    // activated fires for a user's choice only, not for setCurrentIndex(). The index test relies
    // on the order of the two addItem() calls above, and refresh() uses the same mapping, so all
    // three change together.
    connect(m_iconStyle, &QComboBox::activated, this, [binding](int index) {
        const DockIconStyle style = index == 1 ? DockIconStyle::monochrome : DockIconStyle::native;
        binding->edit([style](DockConfiguration& configuration) { configuration.iconStyle = style; });
    });
    controls->addWidget(new QLabel(QStringLiteral("Icon style"), content));
    controls->addWidget(m_iconStyle);
    m_addApps = new QPushButton(QStringLiteral("Add apps…"), content);
    connect(m_addApps, &QPushButton::clicked, this, [binding] {
        if (DockStore* owner = binding->store())
            owner->pickApp(binding->target());
    });
    controls->addWidget(m_addApps);
    controls->addStretch(1);
    stack->addLayout(controls);

    // The row is given a reader and a writer instead of a value; refresh() calls its sync() after
    // the configuration changes.
    m_iconSize = DockLayoutSettings::control(
        QStringLiteral("Icon size"), [binding] { return binding->shown().iconSize; },
        [binding](double size) {
            binding->edit([size](DockConfiguration& configuration) { configuration.iconSize = size; });
        },
        16, 128, content);
    stack->addWidget(m_iconSize);

    m_pinned = new SettingsStepper(QStringLiteral("Pinned apps: "), 0, stepperUpper, content);
    connect(m_pinned, &SettingsStepper::stepped, this, [binding](int value) {
        binding->edit([value](DockConfiguration& configuration) { configuration.pinnedAppLimit = value; });
    });
    stack->addWidget(m_pinned);
    m_running = new SettingsStepper(QStringLiteral("Visible running apps: "), 0, stepperUpper, content);
    // The first step turns an absent limit into a stored one: with none set the stepper shows 32,
    // and a step down writes 31.
    connect(m_running, &SettingsStepper::stepped, this, [binding](int value) {
        binding->edit([value](DockConfiguration& configuration) { configuration.runningAppLimit = value; });
    });
    stack->addWidget(m_running);
    m_recent = new SettingsToggle(QStringLiteral("Show recent closed apps only below three open apps"), content);
    connect(m_recent, &QAbstractButton::clicked, this, [binding](bool on) {
        binding->edit([on](DockConfiguration& configuration) { configuration.showRecentApps = on; });
    });
    stack->addWidget(m_recent);

    m_list = addRowList(stack, 12);
    stack->addWidget(secondaryText(QStringLiteral("App limits are saved per profile. Extras stay available in "
                                                  "overflow. The app-dock layout can use more shortcuts; Apps & "
                                                  "widgets keeps room for your widgets."),
                                   11, content));
    stack->addStretch(1);

    connect(&store, &DockStore::configurationChanged, this, &AppShortcutsSettings::refresh);
    connect(&store, &DockStore::presetsChanged, this, &AppShortcutsSettings::refresh);
    connect(&store, &DockStore::activePresetIDChanged, this, &AppShortcutsSettings::refresh);
    // The first fill comes last because refresh() touches every control made above.
    refresh();
}

// Also false when the store is gone, or when no preset has the target's id any more.
bool AppShortcutsSettings::offersMirroring() const
{
    const DockStore* store = m_binding.store();
    const DockContentTarget target = m_binding.target();
    if (!store || !target.isPreset())
        return false;
    return std::any_of(store->presets().cbegin(), store->presets().cend(), [&](const SavedPreset& preset) {
        return preset.id == target.presetID() && preset.starter == StarterProfile::standard;
    });
}

// The flag and the system dock's content are written within one edit. Switching off changes the
// flag alone, so the mirrored shortcuts and icon size remain as the starting point for the user's
// own changes.
void AppShortcutsSettings::setMirroring(bool on)
{
    DockStore* store = m_binding.store();
    if (!store)
        return;
    m_binding.edit([store, on](DockConfiguration& configuration) {
        configuration.mirrorNativeDock = on;
        if (!on)
            return;
        // The system dock's apps in its order (a shortcut already naming the
        // same application keeps its identity) and its icon size; nothing
        // more when its layout cannot be read.
        if (const std::optional<NativeDockSnapshot> snapshot = store->readNativeDock())
            configuration = snapshot->applying(configuration);
    });
    // The click has already flipped the toggle, so the page is read back here and shows what the
    // configuration really holds.
    refresh();
}

void AppShortcutsSettings::refresh()
{
    const DockConfiguration configuration = m_binding.shown();
    const bool mirroring = configuration.mirrorNativeDock == true;
    m_mirrorBlock->setVisible(offersMirroring());
    m_mirror->setChecked(configuration.mirrorNativeDock.value_or(true));
    {
        const QSignalBlocker blocker(m_iconStyle);
        m_iconStyle->setCurrentIndex(configuration.iconStyle == DockIconStyle::monochrome ? 1 : 0);
    }
    // While mirroring is on, adding, removing, the icon size and the pinned count are locked; the
    // icon style, the running count and the recent apps stay editable.
    m_addApps->setEnabled(!mirroring);
    m_iconSize->sync();
    m_iconSize->setEnabled(!mirroring);
    // Passed on unclamped, unlike the running count below, so it may lie outside the stepper's
    // range.
    m_pinned->setCount(configuration.maximumPinnedApps());
    m_pinned->setEnabled(!mirroring);
    m_running->setCount(runningShown(configuration));
    m_recent->setChecked(configuration.showRecentApps.value_or(true));
    rebuildRows(configuration, mirroring);
}

// Finds the label by the object name that rebuildRows() gives it; a row without one yields an
// empty string.
QString AppShortcutsSettings::rowName(const QWidget* row)
{
    const QLabel* name = row->findChild<QLabel*>(QStringLiteral("name"));
    return name ? name->text() : QString();
}

// The search names no button, so it depends on each row holding a single QPushButton.
QPushButton* AppShortcutsSettings::rowRemove(const QWidget* row)
{
    return row->findChild<QPushButton*>();
}

void AppShortcutsSettings::rebuildRows(const DockConfiguration& configuration, bool mirroring)
{
    // Refreshes that concern other settings keep the existing rows. m_shownMirroring starts empty,
    // and an empty optional equals neither true nor false, so the first call always passes, even
    // with no shortcuts.
    if (configuration.shortcuts == m_shownShortcuts && m_shownMirroring == mirroring)
        return;
    m_shownShortcuts = configuration.shortcuts;
    m_shownMirroring = mirroring;
    discardRows(m_list, m_rows);
    QWidget* list = m_list->parentWidget();
    const DockContentBinding* binding = &m_binding;
    for (const AppShortcut& shortcut : configuration.shortcuts) {
        auto* row = new QWidget(list);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 3, 0, 3);
        auto* icon = new QLabel(row);
        icon->setFixedSize(26, 26);
        icon->setAlignment(Qt::AlignCenter);
        // The size is in logical pixels; at a pixel ratio of 2 the icon is asked for 52 by 52
        // device pixels and stays sharp.
        icon->setPixmap(AppIconCache::image(shortcut.path).pixmap(QSize(26, 26), row->devicePixelRatioF()));
        line->addWidget(icon);
        auto* name = new QLabel(ApplicationName::of(shortcut.path), row);
        name->setObjectName(QStringLiteral("name"));
        line->addWidget(name);
        line->addStretch(1);
        auto* remove = new QPushButton(QStringLiteral("Remove"), row);
        remove->setEnabled(!mirroring);
        // The id is copied because the configuration the loop reads is gone by the time of a
        // click. Removing by id and not by position still hits the right entry if the order has
        // changed since, and does nothing if the entry has already left.
        const QUuid id = shortcut.id;
        connect(remove, &QPushButton::clicked, this, [binding, id] {
            binding->edit([id](DockConfiguration& edited) {
                edited.shortcuts.removeIf([id](const AppShortcut& entry) { return entry.id == id; });
            });
        });
        line->addWidget(remove);
        m_list->addWidget(row);
        m_rows.append(row);
    }
}

} // namespace pierlane
