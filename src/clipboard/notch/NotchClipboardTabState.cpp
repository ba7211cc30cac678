/*
 * Combines the user's input and the service's signals into the state a view draws, and announces
 * changes with changed(). The listed clips aren't stored: filtered() works them out from the
 * service's items on every call, while itemsChanged prunes ids that have gone. One action may emit
 * changed() several times, the first time with part of the state still old, so listeners must bear
 * repeated calls and read the state afresh each time.
 */
#include "clipboard/notch/NotchClipboardTabState.h"

#include "clipboard/ClipboardManagerService.h"

namespace pierlane {

namespace {

// Keeps the order of the items, which submit's first clip and the comparison in itemsChanged rely
// on.
QList<QUuid> idsOf(const QList<ClipboardManagerItem>& items)
{
    QList<QUuid> ids;
    ids.reserve(items.size());
    for (const ClipboardManagerItem& item : items)
        ids.append(item.id);
    return ids;
}

} // namespace

// m_itemIDs starts with the present ids, so a first itemsChanged that brings the same list counts
// as no change.
NotchClipboardTabState::NotchClipboardTabState(ClipboardManagerService& service, bool preview,
                                               std::function<void()> collapse, QObject* parent)
    : QObject(parent)
    , m_service(service)
    , m_preview(preview)
    , m_collapse(std::move(collapse))
    , m_itemIDs(idsOf(service.items()))
{
    connect(&m_service, &ClipboardManagerService::itemsChanged, this, &NotchClipboardTabState::itemsChanged);
    connect(&m_service, &ClipboardManagerService::statusChanged, this, &NotchClipboardTabState::statusChanged);
}

void NotchClipboardTabState::setQuery(const QString& query)
{
    if (query == m_query)
        return;
    // Stored before the reset, which filters by the new text to place the highlight.
    m_query = query;
    resetKeyboardSelection();
    // Marks left from the old list could lie on clips the new query hides, and removeMarked would
    // then delete clips nobody sees.
    m_marked.clear();
    emit changed();
}

void NotchClipboardTabState::setCategory(ClipboardManagerCategory category)
{
    if (category == m_category)
        return;
    m_category = category;
    resetKeyboardSelection();
    m_marked.clear();
    emit changed();
}

void NotchClipboardTabState::setSearchFocused(bool focused)
{
    if (focused == m_searchFocused)
        return;
    m_searchFocused = focused;
    // An existing highlight survives, so returning to the field doesn't lose the user's place.
    if (focused && !m_highlight.id)
        resetKeyboardSelection();
    emit changed();
}

// A preview lists nothing, whatever the service holds. Otherwise a clip must pass both the
// category and the query.
QList<ClipboardManagerItem> NotchClipboardTabState::filtered() const
{
    QList<ClipboardManagerItem> shown;
    if (m_preview)
        return shown;
    for (const ClipboardManagerItem& item : m_service.items()) {
        if (categoryAdmits(m_category, item.kind) && item.matches(m_query))
            shown.append(item);
    }
    return shown;
}

QList<QUuid> NotchClipboardTabState::filteredIDs() const
{
    return idsOf(filtered());
}

std::optional<ClipboardManagerItem> NotchClipboardTabState::selected() const
{
    if (m_preview || !m_selectedID)
        return std::nullopt;
    for (const ClipboardManagerItem& item : m_service.items()) {
        if (item.id == *m_selectedID)
            return item;
    }
    return std::nullopt;
}

void NotchClipboardTabState::select(const std::optional<QUuid>& id)
{
    // Read before the overwrite. Closing an open clip still reaches the service, while hiding the
    // tab with none open does not.
    const bool wasNone = !m_selectedID;
    m_selectedID = id;
    m_searchFocused = false;
    // Nothing was and nothing is open: the service's selection stays.
    if (id || !wasNone)
        m_service.select(id);
    emit changed();
}

void NotchClipboardTabState::resetKeyboardSelection()
{
    m_highlight.id.reset();
    m_highlight.move(1, filteredIDs());
    emit changed();
}

void NotchClipboardTabState::toggle(const QUuid& id)
{
    if (!m_marked.remove(id))
        m_marked.insert(id);
    emit changed();
}

void NotchClipboardTabState::toggleAll()
{
    const QList<QUuid> ids = filteredIDs();
    const QSet<QUuid> visible(ids.begin(), ids.end());
    // With A and B listed and only A marked, the first call marks both and the second clears them.
    m_marked = m_marked == visible ? QSet<QUuid>() : visible;
    emit changed();
}

void NotchClipboardTabState::removeMarked()
{
    // A copy, since the set is emptied before the loop and itemsChanged edits it as clips go.
    const QSet<QUuid> taken = m_marked;
    // The marks go first: each removal republishes the items.
    m_marked.clear();
    emit changed();
    for (const QUuid& id : taken)
        m_service.remove(id);
}

void NotchClipboardTabState::viewSelection()
{
    if (m_marked.size() == 1)
        select(*m_marked.begin());
}

void NotchClipboardTabState::copy(const QUuid& id)
{
    const bool written = m_service.copy(id);
    // Set after the service returns, so a status signal sent during the call can only clear the
    // earlier id. A failed write clears that one too.
    m_copiedID = written ? std::optional<QUuid>(id) : std::nullopt;
    emit changed();
}

void NotchClipboardTabState::remove(const QUuid& id)
{
    m_service.remove(id);
}

void NotchClipboardTabState::move(int step)
{
    if (!m_live || m_preview || m_service.loading())
        return;
    m_highlight.move(step, filteredIDs());
    emit changed();
}

void NotchClipboardTabState::submit()
{
    const QList<QUuid> ids = filteredIDs();
    if (ids.isEmpty())
        return;
    // A highlight outside the list is passed over: with B and C listed and A highlighted, B is
    // copied.
    const QUuid target = m_highlight.id && ids.contains(*m_highlight.id) ? *m_highlight.id : ids.first();
    copy(target);
}

void NotchClipboardTabState::cancel()
{
    if (!m_query.isEmpty()) {
        // Only the text goes: the highlight and marks follow the query rule.
        setQuery(QString());
        return;
    }
    setSearchFocused(false);
    if (m_collapse)
        m_collapse();
}

// Undoes one layer per call, innermost first. With two marks and a query, the first call clears
// the marks, the second the query, and the third collapses the pane.
void NotchClipboardTabState::exitCommand()
{
    if (m_confirmation) {
        dismissConfirmation();
    } else if (m_selectedID) {
        select(std::nullopt);
    } else if (!m_marked.isEmpty()) {
        m_marked.clear();
        emit changed();
    } else if (!m_query.isEmpty()) {
        setQuery(QString());
    } else if (m_collapse) {
        m_collapse();
    }
}

void NotchClipboardTabState::requestConfirmation(ClipboardManagerConfirmation request)
{
    m_searchFocused = false;
    m_confirmation = request;
    emit changed();
}

void NotchClipboardTabState::confirm()
{
    if (!m_confirmation)
        return;
    // A copy, so the request stays intact even if m_confirmation is reset while it is carried out.
    const ClipboardManagerConfirmation request = *m_confirmation;
    perform(request, m_service);
    m_confirmation.reset();
    emit changed();
}

void NotchClipboardTabState::dismissConfirmation()
{
    if (!m_confirmation)
        return;
    m_confirmation.reset();
    emit changed();
}

void NotchClipboardTabState::shown()
{
    if (m_live && !m_preview)
        m_service.open();
}

// Query, category and highlight stay for the next showing. A preview skips select, leaving the
// service's selection alone.
void NotchClipboardTabState::hidden()
{
    m_confirmation.reset();
    m_marked.clear();
    if (!m_preview)
        select(std::nullopt);
    emit changed();
}

void NotchClipboardTabState::setLive(bool live)
{
    if (live == m_live)
        return;
    m_live = live;
    if (live) {
        if (!m_preview)
            m_service.open();
    } else {
        m_searchFocused = false;
        m_confirmation.reset();
        m_marked.clear();
        select(std::nullopt);
    }
    emit changed();
}

void NotchClipboardTabState::itemsChanged()
{
    const QList<QUuid> ids = idsOf(m_service.items());
    if (ids == m_itemIDs)
        return;
    // Updated before select below calls the service, so a nested signal with the same ids returns
    // early.
    m_itemIDs = ids;
    if (m_selectedID && !ids.contains(*m_selectedID))
        select(std::nullopt);
    if (m_copiedID && !ids.contains(*m_copiedID))
        m_copiedID.reset();
    const QSet<QUuid> present(ids.begin(), ids.end());
    m_marked.intersect(present);
    // Checked against the filtered ids, not all of them, because the highlight moves only among
    // listed clips.
    m_highlight.reconcile(filteredIDs());
    emit changed();
}

// The copied mark lasts just as long as the service's status says so; any other status ends it.
void NotchClipboardTabState::statusChanged()
{
    if (m_service.status() != copiedStatus && m_copiedID) {
        m_copiedID.reset();
        emit changed();
    }
}

} // namespace pierlane
