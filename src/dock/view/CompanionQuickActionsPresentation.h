#pragma once

// Presents the quick-actions palette in a popup attached to a view while its
// presented flag is true, and reports the action the user chose.

#include "tools/CompanionQuickAction.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QListWidget;
class QWidget;

namespace pierlane {

class DockStore;

class CompanionQuickActionsPresentation : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isPresented READ isPresented WRITE setPresented NOTIFY isPresentedChanged)

public:
    CompanionQuickActionsPresentation(DockStore* store, CompanionQuickActionsOrigin origin, QWidget* anchor,
                                      std::function<void(CompanionQuickAction)> selected);
    ~CompanionQuickActionsPresentation() override;

    DockStore* store() const { return m_store; }
    CompanionQuickActionsOrigin origin() const { return m_origin; }

    bool isPresented() const { return m_presented; }
    // True shows the palette below the anchor; false closes it.
    void setPresented(bool presented);

    // The palette while it is presented.
    QWidget* palette() const { return m_palette; }
    QListWidget* list() const { return m_list; }
    // What the palette does when the user runs an action: reports it, then
    // closes.
    void choose(CompanionQuickAction action);

signals:
    void isPresentedChanged(bool presented);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildPalette();

    DockStore* m_store = nullptr;
    CompanionQuickActionsOrigin m_origin;
    QPointer<QWidget> m_anchor;
    std::function<void(CompanionQuickAction)> m_selected;
    bool m_presented = false;
    QWidget* m_palette = nullptr;
    QListWidget* m_list = nullptr;
};

} // namespace pierlane
