#pragma once

// The clipboard history view (search, categories, cards, detail) bound to a
// history service. The full view is not built yet: this one says so on one
// centred line and shows how many items the service holds; it takes no
// clicks of its own.

#include "clipboard/ClipboardManagerService.h"

#include <QUuid>
#include <QWidget>

#include <optional>

class QLabel;

namespace pierlane {

class ClipboardManagerView : public QWidget {
    Q_OBJECT

public:
    // `selectedID`: the item selected at first; none for no selection.
    ClipboardManagerView(ClipboardManagerService& service, std::optional<QUuid> selectedID, QWidget* parent = nullptr);

    ClipboardManagerService& service() const { return m_service; }
    std::optional<QUuid> selectedID() const { return m_selectedID; }

    // The line the view shows in place of the history.
    static QString unavailableText();
    // "No items", "1 item", "6 items".
    static QString itemCountText(qsizetype count);

private:
    void showCount();

    ClipboardManagerService& m_service;
    std::optional<QUuid> m_selectedID;
    QLabel* m_count = nullptr;
};

} // namespace pierlane
