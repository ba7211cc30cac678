#include "tools/views/FileShelfWindowController.h"

#include "dock/model/DockStore.h"

#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>
#include <QWidget>

namespace pierlane {

FileShelfWindowController::FileShelfWindowController(QObject* parent)
    : QObject(parent)
{
}

FileShelfWindowController::~FileShelfWindowController()
{
    delete m_window;
}

void FileShelfWindowController::show(DockStore* store)
{
    if (!m_window) {
        m_window = new QWidget;
        m_window->setObjectName(QStringLiteral("file-shelf-window"));
        m_window->setWindowTitle(QStringLiteral("File shelf"));
        auto* layout = new QVBoxLayout(m_window);
        m_list = new QListWidget(m_window);
        layout->addWidget(m_list);
        m_window->resize(420, 320);
    }
    if (store != m_store) {
        disconnect(m_shelfConnection);
        m_store = store;
        if (store)
            m_shelfConnection = connect(store, &DockStore::shelfChanged, this, &FileShelfWindowController::reload);
    }
    reload();
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void FileShelfWindowController::reload()
{
    if (!m_list)
        return;
    m_list->clear();
    if (!m_store)
        return;
    for (const QUrl& url : m_store->shelf()) {
        const QString path = url.isLocalFile() ? url.toLocalFile() : url.toString();
        auto* item = new QListWidgetItem(QFileInfo(path).fileName(), m_list);
        item->setToolTip(path);
        item->setData(Qt::UserRole, url);
    }
}

} // namespace pierlane
