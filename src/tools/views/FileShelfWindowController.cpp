/*
 * Keeps a single File shelf window across closes: show() turns away a null or preview store and
 * presentation mode, makes the window if there is none, builds content for the given store, then
 * brings it forward. The public hooks are read at those moments, so they belong set before the
 * first show().
 */
#include "tools/views/FileShelfWindowController.h"

#include "dock/model/DockStore.h"
#include "notch/tabs/views/NotchFilesContent.h"
#include "tools/views/FileShelfWindowContent.h"
#include "widgets/kit/WindowPlacement.h"
#include "widgets/kit/WindowToFront.h"

#include <QVBoxLayout>
#include <QWidget>

namespace pierlane {

FileShelfWindowController::FileShelfWindowController(QObject* parent)
    : QObject(parent)
{
}

FileShelfWindowController::~FileShelfWindowController()
{
    // The window has no parent widget to free it. Its content is its child and goes with it.
    delete m_window;
}

QList<NotchFileCard*> FileShelfWindowController::cards() const
{
    return m_content ? m_content->files()->cards() : QList<NotchFileCard*>{};
}

void FileShelfWindowController::makeWindow()
{
    m_window = new QWidget;
    m_window->setObjectName(QStringLiteral("PierLane.SharedFileShelf"));
    m_window->setWindowTitle(QStringLiteral("File shelf"));
    m_window->setMinimumSize(380, 320);
    m_window->resize(520, 520);
    auto* layout = new QVBoxLayout(m_window);
    layout->setContentsMargins(0, 0, 0, 0);
    WindowPlacement::centreOnPrimaryScreen(m_window);
    if (registerWindow)
        registerWindow(m_window);
}

void FileShelfWindowController::show(DockStore* store)
{
    if (!store || store->isPreview())
        return;
    if (store->presentationMode && store->presentationMode())
        return;
    if (!m_window)
        makeWindow();
    // The content belongs to one store; the app has one, but a caller with
    // another gets a view of its own shelf.
    if (!m_content || store != m_store) {
        // Deleting the old view also takes it out of the layout. m_store turns null when its store
        // dies, so a new store never passes for it.
        delete m_content;
        m_store = store;
        m_content = new FileShelfWindowContent(store, m_window, conversion, session);
        m_window->layout()->addWidget(m_content);
    }
    bringWindowToFront(*m_window, activation);
}

} // namespace pierlane
