/*
 * Lists a dock configuration's widgets as editor rows and keeps the list matched to the store.
 * Edits leave through the store or m_binding, and three store signals lead back to rebuild, which
 * compares the current configuration with the rows it already has. m_rows finds a row by widget
 * id, while m_order remembers the order last laid out; both are changed in rebuild alone. The
 * constructor has to create the layout chooser, the note, the list and the placeholder before it
 * calls rebuild, which uses all four.
 */
#include "settings/DockSettingsPageContent.h"

#include "dock/model/DockStore.h"
#include "platform/SystemAppearance.h"
#include "settings/SettingsChoices.h"
#include "settings/SettingsPageParts.h"
#include "widgets/WidgetSettingsRow.h"
#include "widgets/kit/MenuText.h"
#include "widgets/kit/SettingsSection.h"
#include "widgets/kit/SettingsStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace pierlane {

// Members initialise in the order the class declares them, so m_target copies the parameter before
// m_binding moves it away. Declaring them the other way round would leave m_target with a
// moved-from value.
DockSettingsPageContent::DockSettingsPageContent(DockStore& store, SystemAppearance& appearance,
                                                 std::optional<DockContentTarget> target, QWidget* parent)
    : QWidget(parent)
    , m_store(&store)
    , m_appearance(appearance)
    , m_target(target)
    , m_binding(store, std::move(target))
{
    setObjectName(QStringLiteral("DockSettingsPageContent"));
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(12);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 16, 0, 0);
    auto* intro = new QLabel(QStringLiteral("Order, resize, and simplify each widget."), this);
    QPalette secondary = intro->palette();
    secondary.setColor(QPalette::WindowText, SettingsStyle::secondary());
    intro->setPalette(secondary);
    header->addWidget(intro);
    header->addStretch(1);
    m_addWidget = new QToolButton(this);
    m_addWidget->setText(QStringLiteral("Add widget"));
    m_addWidget->setPopupMode(QToolButton::InstantPopup);
    m_addWidget->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto* kinds = new QMenu(m_addWidget);
    for (const WidgetKind kind : availableWidgetKinds()) {
        // The kind is captured by value because the loop variable is gone when the menu is used.
        // The target is asked for at the click, not when the menu is built.
        kinds->addAction(literalMenuText(title(kind)), this, [this, kind] {
            if (m_store)
                m_store->addWidget(kind, this->target());
        });
    }
    m_addWidget->setMenu(kinds);
    header->addWidget(m_addWidget);
    page->addLayout(header);

    // A configuration that stores no layout reads as "Apps & widgets".
    m_layout = makeSettingsChoices<DockAppLayout>(
        m_appearance, QStringLiteral("Profile layout"),
        {{DockAppLayout::widgets, QStringLiteral("Apps & widgets")}, {DockAppLayout::apps, QStringLiteral("App dock")}},
        [this] { return shown().appLayout.value_or(DockAppLayout::widgets); },
        [this](const DockAppLayout& layout) {
            m_binding.edit([layout](DockConfiguration& configuration) { configuration.appLayout = layout; });
        },
        this);
    page->addWidget(m_layout);
    m_appDockNote = settingsCaption(appDockNoteText, this);
    page->addWidget(m_appDockNote);

    m_list = new QVBoxLayout;
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(8);
    page->addLayout(m_list);
    m_placeholder = new QWidget(this);
    auto* placeholder = new QVBoxLayout(m_placeholder);
    placeholder->setContentsMargins(0, 12, 0, 12);
    placeholder->addWidget(settingsInfoLabel(QStringLiteral("Your dock is a blank canvas"),
                                             QStringLiteral("rectangle.badge.plus"), m_placeholder),
                           0, Qt::AlignHCenter);
    // Found by object name inside the info label; without a child label called "text" this would
    // be null.
    m_empty = m_placeholder->findChild<QLabel*>(QStringLiteral("text"));
    placeholder->addWidget(settingsCaption(QStringLiteral("Add a widget to get started."), m_placeholder), 0,
                           Qt::AlignHCenter);
    page->addWidget(m_placeholder);

    page->addWidget(secondaryText(captionText, 11, this));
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
    return m_binding.target();
}

DockConfiguration DockSettingsPageContent::shown() const
{
    return m_binding.shown();
}

QList<DockWidget> DockSettingsPageContent::widgets() const
{
    if (!m_store)
        return {};
    return shown().widgets;
}

QList<WidgetSettingsRow*> DockSettingsPageContent::rows() const
{
    QList<WidgetSettingsRow*> result;
    // The order comes from m_order because a QHash iterates in no defined order.
    for (const QUuid& id : m_order)
        result.append(m_rows.value(id));
    return result;
}

// Looks the id up afresh, so a row sees the current values and not those of its creation. The
// captured copy answers once the id is no longer listed, as it may be while a removed row awaits
// its deferred deletion.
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
    // The store edits the first widget with the id, the one the row reads.
    if (m_store)
        m_store->updateWidget(widget.id, m_binding.target(), [&widget](DockWidget& existing) { existing = widget; });
}

// Going from widgets A, B, C to C, A, D deletes the row of B, creates one for D and moves the
// existing rows of A and C. If the store is gone, the page keeps its last rows.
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
            // Deferred, so that a row whose own action caused this change can finish its handler
            // first.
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
        // Copied because the row calls its reader long after this loop and its list have ended.
        const DockWidget captured = widget;
        auto* row = new WidgetSettingsRow(
            *m_store, m_appearance, [this, id, captured] { return readWidget(id, captured); },
            [this](const DockWidget& edited) { writeWidget(edited); }, m_target, this);
        row->setReduceMotion(m_appearance.reduceMotion());
        m_rows.insert(id, row);
    }
    // Kept rows leave the layout first, since addWidget appends and could not reorder them. Ids of
    // deleted rows yield null here and are skipped.
    for (const QUuid& id : std::as_const(m_order)) {
        if (WidgetSettingsRow* row = m_rows.value(id))
            m_list->removeWidget(row);
    }
    for (const QUuid& id : order)
        m_list->addWidget(m_rows.value(id));
    m_order = order;
    m_placeholder->setVisible(order.isEmpty());
    m_layout->refresh();
    // An unset layout does not equal apps, so the note stays hidden for it.
    m_appDockNote->setVisible(shown().appLayout == DockAppLayout::apps);
}

} // namespace pierlane
