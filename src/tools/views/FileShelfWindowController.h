#pragma once

// The File shelf window: lists the files on a store's shelf and follows the
// shelf while it is open.

#include <QObject>
#include "dock/model/DockStore.h"

#include <QPointer>

class QListWidget;
class QWidget;

namespace pierlane {


class FileShelfWindowController : public QObject {
    Q_OBJECT

public:
    explicit FileShelfWindowController(QObject* parent = nullptr);
    ~FileShelfWindowController() override;

    // Shows the window for the store's shelf (creates it on first use) and
    // brings it forward.
    void show(DockStore* store);

    QWidget* window() const { return m_window; }
    QListWidget* list() const { return m_list; }
    DockStore* store() const { return m_store; }

private:
    void reload();

    QPointer<DockStore> m_store;
    QMetaObject::Connection m_shelfConnection;
    QWidget* m_window = nullptr;
    QListWidget* m_list = nullptr;
};

} // namespace pierlane
