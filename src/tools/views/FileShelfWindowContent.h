#pragma once

// The File shelf window's view: a header with "Add files…", the notch's
// files view over the same shelf, a line naming what the last drop left out,
// a hint, and a drop target over the whole window.

#include "dock/model/DockStore.h"
#include "notch/tabs/views/NotchFilesContent.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QMimeData;
class QPushButton;

namespace pierlane {

class NotchFilesContent;
struct FileShelfDropResult;

class FileShelfWindowContent : public QWidget {
    Q_OBJECT

public:
    explicit FileShelfWindowContent(DockStore* store, QWidget* parent = nullptr, NotchShelfConversion conversion = {},
                                    NotchFilesSession session = {});

    DockStore* store() const { return m_store; }
    NotchFilesContent* files() const { return m_files; }
    QPushButton* addButton() const { return m_add; }
    QLabel* refusalLine() const { return m_refusals; }

    // Takes a drop's files onto the shelf; false sends the drag back.
    bool receive(const QMimeData& data);

protected:
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void showRefusals(const FileShelfDropResult& result);

    QPointer<DockStore> m_store;
    QPushButton* m_add = nullptr;
    NotchFilesContent* m_files = nullptr;
    QLabel* m_refusals = nullptr;
};

} // namespace pierlane
