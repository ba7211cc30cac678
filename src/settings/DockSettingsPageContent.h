#pragma once

// The widget list of the dock layout page: one editor row per widget of the
// configuration the page edits, in order and keyed by the widget's
// identifier (a row keeps its expanded state while its widget moves), and
// "Your dock is a blank canvas" when there is none.

#include "dock/model/DockConfiguration.h"
#include "dock/model/DockContentTarget.h"

#include <QHash>
#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <optional>

class QLabel;
class QVBoxLayout;

namespace pierlane {

class DockStore;
class SystemAppearance;
class WidgetSettingsRow;

class DockSettingsPageContent : public QWidget {
    Q_OBJECT
public:
    // `target`: the profile the page edits; absent: the active one.
    DockSettingsPageContent(DockStore& store, std::optional<DockContentTarget> target, QWidget* parent = nullptr);

    // The page's own target, else the store's active one.
    DockContentTarget target() const;
    // The widgets listed: the target's configuration's, or the standard
    // configuration's when the target has none.
    QList<DockWidget> widgets() const;
    // The rows in list order.
    QList<WidgetSettingsRow*> rows() const;
    QLabel* emptyLabel() const { return m_empty; }

private:
    void rebuild();
    DockWidget readWidget(const QUuid& id, const DockWidget& captured) const;
    void writeWidget(const DockWidget& widget);

    QPointer<DockStore> m_store;
    SystemAppearance& m_appearance; // the store's, which outlives this view
    std::optional<DockContentTarget> m_target;
    QVBoxLayout* m_list = nullptr;
    QLabel* m_empty = nullptr;
    QHash<QUuid, WidgetSettingsRow*> m_rows;
    QList<QUuid> m_order;
};

} // namespace pierlane
