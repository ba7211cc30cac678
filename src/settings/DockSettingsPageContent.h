#pragma once

// The "My dock" page: "Add widget" with every kind a dock may show, the
// profile's layout (apps and widgets, or an app dock), one editor row per
// widget of the configuration the page edits, in order and keyed by the
// widget's identifier (a row keeps its expanded state while its widget
// moves), "Your dock is a blank canvas" when there is none, and the caption
// on how widgets give way when space runs out.

#include "dock/model/DockConfiguration.h"
#include "dock/model/DockContentTarget.h"
#include "settings/DockContentBinding.h"

#include <QHash>
#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <optional>

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace pierlane {

class DockStore;
class SettingsChoices;
class SystemAppearance;
class WidgetSettingsRow;

class DockSettingsPageContent : public QWidget {
    Q_OBJECT
public:
    // `target`: the profile the page edits; absent: the active one.
    // The page follows `appearance`, which outlives it.
    DockSettingsPageContent(DockStore& store, SystemAppearance& appearance, std::optional<DockContentTarget> target,
                            QWidget* parent = nullptr);

    // The page's own target, else the store's active one.
    DockContentTarget target() const;
    // The widgets listed: the target's configuration's, or the standard
    // configuration's when the target has none.
    QList<DockWidget> widgets() const;
    // The rows in list order.
    QList<WidgetSettingsRow*> rows() const;
    QLabel* emptyLabel() const { return m_empty; }
    QToolButton* addWidgetButton() const { return m_addWidget; }
    SettingsChoices* profileLayout() const { return m_layout; }
    // Shown while the profile is an app dock.
    QLabel* appDockNote() const { return m_appDockNote; }

    static inline const QString appDockNoteText = QStringLiteral(
        "Widgets are saved with this profile. Switch to Apps & widgets to show them again.");
    static inline const QString captionText = QStringLiteral(
        "When space runs out, widgets compress toward readable minimums, then move to the dock’s overflow menu. "
        "Height stays fixed.");

private:
    void rebuild();
    DockWidget readWidget(const QUuid& id, const DockWidget& captured) const;
    void writeWidget(const DockWidget& widget);

    QPointer<DockStore> m_store;
    SystemAppearance& m_appearance; // outlives this view
    std::optional<DockContentTarget> m_target;
    DockContentBinding m_binding;
    // What the page edits: the target's configuration, or the standard one
    // when the target has none (then every edit is dropped).
    DockConfiguration shown() const;

    QVBoxLayout* m_list = nullptr;
    QLabel* m_empty = nullptr;
    QWidget* m_placeholder = nullptr;
    QToolButton* m_addWidget = nullptr;
    SettingsChoices* m_layout = nullptr;
    QLabel* m_appDockNote = nullptr;
    QHash<QUuid, WidgetSettingsRow*> m_rows;
    QList<QUuid> m_order;
};

} // namespace pierlane
