#pragma once

// The Files tab's view over the store's shelf, also the body of the File
// shelf window. This first form lists the shelf's files by name (newest
// first), takes every reference off with "Clear", and shows the line of the
// last file action; the cards, the detail view and the collection strip come
// later.

#include "dock/model/DockStore.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QListWidget;
class QPushButton;
class QStackedWidget;

namespace pierlane {

class NotchFilesContent : public QWidget {
    Q_OBJECT

public:
    explicit NotchFilesContent(DockStore* store, QWidget* parent = nullptr);

    DockStore* store() const { return m_store; }
    QListWidget* list() const { return m_list; }

    // Whether thumbnails and faces may run; the tab takes no input without it
    // or on a preview store.
    bool live() const { return m_live; }
    void setLive(bool live);

    std::optional<QString> error() const { return m_error; }
    void setError(const std::optional<QString>& error);

private:
    void reload();

    QPointer<DockStore> m_store;
    bool m_live = false;
    std::optional<QString> m_error;
    QPushButton* m_clear = nullptr;
    QStackedWidget* m_middle = nullptr;
    QListWidget* m_list = nullptr;
    QLabel* m_errorLabel = nullptr;
};

} // namespace pierlane
