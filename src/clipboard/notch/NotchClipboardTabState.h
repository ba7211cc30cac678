#pragma once

// What the notch clipboard tab remembers while it is on screen, and every
// rule that changes it: the search text and category that filter the list,
// the open clip, the keyboard highlight, the marked clips, the clip copied
// last, the pending confirmation and whether the search field has focus.
// The four of selection, highlight, marks and copied mark are independent.
// The tab's views read this state and call its operations; the state follows
// the service's items and status by itself. Main thread only.

#include "clipboard/ClipboardManagerCategory.h"
#include "clipboard/ClipboardManagerConfirmation.h"
#include "clipboard/ClipboardManagerItem.h"
#include "foundation/KeyboardResultSelection.h"

#include <QObject>
#include <QSet>
#include <QUuid>

#include <functional>
#include <optional>

namespace pierlane {

class ClipboardManagerService;

class NotchClipboardTabState : public QObject {
    Q_OBJECT

public:
    static inline const QString copiedStatus = QStringLiteral("Copied");

    // `service` outlives the state; `collapse` collapses the notch.
    NotchClipboardTabState(ClipboardManagerService& service, bool preview, std::function<void()> collapse,
                           QObject* parent = nullptr);

    ClipboardManagerService& service() const { return m_service; }
    bool preview() const { return m_preview; }
    bool live() const { return m_live; }
    // Whether the tab takes input: live and not a preview.
    bool interactive() const { return m_live && !m_preview; }

    const QString& query() const { return m_query; }
    void setQuery(const QString& query);
    ClipboardManagerCategory category() const { return m_category; }
    void setCategory(ClipboardManagerCategory category);
    std::optional<QUuid> copiedID() const { return m_copiedID; }
    std::optional<QUuid> selectedID() const { return m_selectedID; }
    std::optional<QUuid> highlightedID() const { return m_highlight.id; }
    std::optional<ClipboardManagerConfirmation> confirmation() const { return m_confirmation; }
    bool searchFocused() const { return m_searchFocused; }
    void setSearchFocused(bool focused);
    const QSet<QUuid>& markedIDs() const { return m_marked; }

    // The clips shown: none in a preview; else the service's, newest first,
    // of the category and matching the query.
    QList<ClipboardManagerItem> filtered() const;
    QList<QUuid> filteredIDs() const;
    // The open clip, looked up in the whole history; none in a preview.
    std::optional<ClipboardManagerItem> selected() const;

    // Opens (or, with none, closes) a clip's detail.
    void select(const std::optional<QUuid>& id);
    void resetKeyboardSelection();
    void toggle(const QUuid& id);
    void toggleAll();
    void removeMarked();
    // Opens the single marked clip; nothing with none or several.
    void viewSelection();
    // Copies a clip back; the copied mark follows the outcome.
    void copy(const QUuid& id);
    void remove(const QUuid& id);

    // The search field's keys.
    void move(int step);
    void submit();
    void cancel();
    // Escape anywhere else in the tab.
    void exitCommand();

    // The options menu's request: asked inline.
    void requestConfirmation(ClipboardManagerConfirmation request);
    void confirm();
    void dismissConfirmation();

    // The host's signals.
    void shown();
    void hidden();
    void setLive(bool live);

signals:
    void changed();

private:
    void itemsChanged();
    void statusChanged();

    ClipboardManagerService& m_service;
    bool m_preview;
    std::function<void()> m_collapse;
    bool m_live = true;
    QString m_query;
    ClipboardManagerCategory m_category = ClipboardManagerCategory::all;
    std::optional<QUuid> m_copiedID;
    std::optional<QUuid> m_selectedID;
    KeyboardResultSelection<QUuid> m_highlight;
    std::optional<ClipboardManagerConfirmation> m_confirmation;
    bool m_searchFocused = false;
    QSet<QUuid> m_marked;
    QList<QUuid> m_itemIDs;
};

} // namespace pierlane
