#include "settings/DockSettingsPageContent.h"

#include "dock/model/DockStore.h"
#include "platform/SystemAppearance.h"
#include "widgets/WidgetSettingsRow.h"

#include <QLabel>
#include <QVBoxLayout>

namespace pierlane {

DockSettingsPageContent::DockSettingsPageContent(DockStore& store, std::optional<DockContentTarget> target,
                                                 QWidget* parent)
    : QWidget(parent)
    , m_store(&store)
    , m_appearance(store.appearance())
    , m_target(std::move(target))
{
    setObjectName(QStringLiteral("DockSettingsPageContent"));
    m_list = new QVBoxLayout(this);
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(8);
    m_empty = new QLabel(QStringLiteral("Your dock is a blank canvas"), this);
    m_list->addWidget(m_empty);
    // The rows animate unless the system asks for reduced motion.
    connect(&m_appearance, &SystemAppearance::settingsChanged, this,
            [this](const AppearanceSettings& settings) {
                for (WidgetSettingsRow* row : std::as_const(m_rows))
                    row->setReduceMotion(settings.reduceMotion);
            });
    connect(&store, &DockStore::configurationChanged, this, &DockSettingsPageContent::rebuild);
    connect(&store, &DockStore::presetsChanged, this, &DockSettingsPageContent::rebuild);
    connect(&store, &DockStore::activePresetIDChanged, this, &DockSettingsPageContent::rebuild);
    rebuild();
}

DockContentTarget DockSettingsPageContent::target() const
{
    if (m_target)
        return *m_target;
    return m_store ? m_store->activeContentTarget() : DockContentTarget::unsaved();
}

QList<DockWidget> DockSettingsPageContent::widgets() const
{
    if (!m_store)
        return {};
    const std::optional<DockConfiguration> configuration = m_store->contentConfiguration(target());
    return configuration ? configuration->widgets : DockConfiguration::standard().widgets;
}

QList<WidgetSettingsRow*> DockSettingsPageContent::rows() const
{
    QList<WidgetSettingsRow*> result;
    for (const QUuid& id : m_order)
        result.append(m_rows.value(id));
    return result;
}

DockWidget DockSettingsPageContent::readWidget(const QUuid& id, const DockWidget& captured) const
{
    for (const DockWidget& widget : widgets()) {
        if (widget.id == id)
            return widget;
    }
    return captured;
}

void DockSettingsPageContent::writeWidget(const DockWidget& widget)
{
    if (!m_store)
        return;
    m_store->updateContent(target(), [&widget](DockConfiguration& configuration) {
        for (DockWidget& existing : configuration.widgets) {
            if (existing.id == widget.id)
                existing = widget;
        }
    });
}

void DockSettingsPageContent::rebuild()
{
    if (!m_store)
        return;
    const QList<DockWidget> current = widgets();
    QList<QUuid> order;
    for (const DockWidget& widget : current)
        order.append(widget.id);

    // Rows of widgets that left the list end; the others are kept as they
    // are so that their expanded state survives moves.
    for (auto it = m_rows.begin(); it != m_rows.end();) {
        if (!order.contains(it.key())) {
            it.value()->deleteLater();
            it = m_rows.erase(it);
        } else {
            ++it;
        }
    }
    for (const DockWidget& widget : current) {
        if (m_rows.contains(widget.id))
            continue;
        const QUuid id = widget.id;
        const DockWidget captured = widget;
        auto* row = new WidgetSettingsRow(
            *m_store, [this, id, captured] { return readWidget(id, captured); },
            [this](const DockWidget& edited) { writeWidget(edited); }, m_target, this);
        row->setReduceMotion(m_appearance.reduceMotion());
        m_rows.insert(id, row);
    }
    for (const QUuid& id : std::as_const(m_order)) {
        if (WidgetSettingsRow* row = m_rows.value(id))
            m_list->removeWidget(row);
    }
    for (const QUuid& id : order)
        m_list->addWidget(m_rows.value(id));
    m_order = order;
    m_empty->setVisible(order.isEmpty());
}

} // namespace pierlane
