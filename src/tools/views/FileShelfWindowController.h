#pragma once

// The File shelf window: the store's shelf in an ordinary window of its own,
// made by the first show and kept (only hidden) when closed.

#include "dock/model/DockStore.h"
#include "notch/tabs/views/NotchFilesContent.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

namespace pierlane {

class FileShelfWindowContent;
class NotchFileCard;
class WindowActivation;

class FileShelfWindowController : public QObject {
    Q_OBJECT

public:
    explicit FileShelfWindowController(QObject* parent = nullptr);
    ~FileShelfWindowController() override;

    // Shows the window for the store's shelf (makes it on first use),
    // restores it when minimised and brings it forward. Nothing for a preview
    // store or in presentation mode.
    void show(DockStore* store);

    // Called once with the window when it is made, so that it follows the
    // user's choice of leaving the application's windows out of captures.
    std::function<void(QWidget* window)> registerWindow;
    // What brings the window back to the user on every show(); none: Qt's
    // own requests only. Outlives the controller.
    WindowActivation* activation = nullptr;
    // The converter and the outline export the shelf's file actions use;
    // none: those actions are unavailable.
    NotchShelfConversion conversion;
    // The appearance the shelf follows and the file manager its cards reveal
    // in; none: nothing reduced and nothing revealed.
    NotchFilesSession session;

    QWidget* window() const { return m_window; }
    FileShelfWindowContent* content() const { return m_content; }
    // The shelf's file cards in shelf order.
    QList<NotchFileCard*> cards() const;
    DockStore* store() const { return m_store; }

private:
    void makeWindow();

    QPointer<DockStore> m_store;
    QWidget* m_window = nullptr;
    FileShelfWindowContent* m_content = nullptr;
};

} // namespace pierlane
