/*
 * Reads and changes another application's windows through AppWindowAccess, handing out UUIDs in
 * place of window numbers. list() stores each UUID with its window number in m_windows and the
 * process in m_owner; perform() looks the UUID up there, so it needs an earlier list() of the same
 * process. Failures come back as an AppWindowError, which message() turns into a sentence for the
 * user.
 */
#include "dock/apps/AppWindowWorker.h"

#include <QDeadlineTimer>
#include <QTextBoundaryFinder>

namespace pierlane {

QString rawValue(AppWindowAction action)
{
    switch (action) {
    case AppWindowAction::focus: return QStringLiteral("focus");
    case AppWindowAction::minimize: return QStringLiteral("minimize");
    case AppWindowAction::close: return QStringLiteral("close");
    }
    return {};
}

template <> std::optional<AppWindowAction> fromRawValue<AppWindowAction>(const QString& raw)
{
    // Goes through rawValue(), so both directions share one spelling. The match is exact: "close"
    // gives close, "Close" gives nullopt.
    for (AppWindowAction action : allCases<AppWindowAction>()) {
        if (rawValue(action) == raw)
            return action;
    }
    return std::nullopt;
}

template <> const std::vector<AppWindowAction>& allCases<AppWindowAction>()
{
    // Kept by hand: an enumerator left out here would still have a raw value, but fromRawValue()
    // would not find it.
    static const std::vector<AppWindowAction> cases{AppWindowAction::focus, AppWindowAction::minimize,
                                                    AppWindowAction::close};
    return cases;
}

QString rawValue(AppWindowError error)
{
    switch (error) {
    case AppWindowError::permission: return QStringLiteral("permission");
    case AppWindowError::unavailable: return QStringLiteral("unavailable");
    case AppWindowError::expired: return QStringLiteral("expired");
    case AppWindowError::unsupported: return QStringLiteral("unsupported");
    }
    return {};
}

template <> std::optional<AppWindowError> fromRawValue<AppWindowError>(const QString& raw)
{
    for (AppWindowError error : allCases<AppWindowError>()) {
        if (rawValue(error) == raw)
            return error;
    }
    return std::nullopt;
}

template <> const std::vector<AppWindowError>& allCases<AppWindowError>()
{
    static const std::vector<AppWindowError> cases{AppWindowError::permission, AppWindowError::unavailable,
                                                   AppWindowError::expired, AppWindowError::unsupported};
    return cases;
}

QString message(AppWindowError error)
{
    switch (error) {
    case AppWindowError::permission: return QStringLiteral("Allow Accessibility to list and manage app windows.");
    case AppWindowError::unavailable:
        return QStringLiteral("This app is not responding to window requests. Try again.");
    case AppWindowError::expired: return QStringLiteral("That window has closed. Refresh the list.");
    case AppWindowError::unsupported: return QStringLiteral("This app does not support that window action.");
    }
    return {};
}

namespace {

AppWindowOutcome outcomeOf(AppWindowAccessResult result)
{
    switch (result) {
    case AppWindowAccessResult::success: return {};
    case AppWindowAccessResult::invalidElement: return {AppWindowError::expired};
    case AppWindowAccessResult::failure: return {AppWindowError::unsupported};
    }
    return {AppWindowError::unsupported};
}

} // namespace

AppWindowWorker::AppWindowWorker(std::shared_ptr<AppWindowAccess> access)
    : m_access(std::move(access))
{
}

AppWindowListing AppWindowWorker::list(qint32 pid, const Cancelled& cancelled)
{
    AppWindowListing listing;
    // Stops before anything is cleared, so a listing cancelled this early leaves the previous ids
    // usable.
    if (cancelled && cancelled()) {
        listing.cancelled = true;
        return listing;
    }
    // Before any check: a failed listing invalidates the earlier ids too.
    m_windows.clear();
    // Set even when the listing then fails; with m_windows empty, perform() finds no id until a
    // listing succeeds.
    m_owner = pid;
    if (!m_access->isTrusted()) {
        listing.error = AppWindowError::permission;
        return listing;
    }
    const std::optional<QList<quint32>> ids = m_access->windows(pid, listTimeout);
    if (!ids) {
        listing.error = AppWindowError::unavailable;
        return listing;
    }
    // The 2000 ms start here, after the window list has arrived, and are checked only between
    // windows: the one being read when they run out is still listed.
    const QDeadlineTimer deadline(listDeadline);
    const qsizetype count = std::min<qsizetype>(ids->size(), windowLimit);
    for (qsizetype index = 0; index < count; ++index) {
        if (cancelled && cancelled()) {
            listing.items.clear();
            listing.cancelled = true;
            return listing;
        }
        // A slow application shows what was read by then.
        if (deadline.hasExpired())
            break;
        const AppWindowFacts facts = m_access->window(ids->at(index), windowTimeout);
        AppWindowItem item;
        item.id = QUuid::createUuid();
        // The fallback number is the place in the whole list: an untitled window after two titled
        // ones becomes "Window 3".
        item.title = displayTitle(facts.title, int(index));
        item.minimized = facts.minimized.value_or(false);
        item.canMinimize = facts.minimizeSettable;
        item.canClose = facts.closeEnabled;
        m_windows.insert(item.id, ids->at(index));
        listing.items.append(item);
    }
    return listing;
}

AppWindowOutcome AppWindowWorker::perform(AppWindowAction action, const QUuid& id, qint32 pid,
                                          const Cancelled& cancelled)
{
    if (cancelled && cancelled())
        return {std::nullopt, true};
    // Access can be withdrawn between a listing and an action. The ids are dropped then, so a new
    // listing is needed even after access returns.
    if (!m_access->isTrusted()) {
        m_windows.clear();
        return {AppWindowError::permission};
    }
    const auto found = m_windows.constFind(id);
    // An id from an earlier listing is no longer in the map, and a known id is still refused when
    // it comes with another pid.
    if (!m_owner || *m_owner != pid || found == m_windows.constEnd())
        return {AppWindowError::expired};
    const quint32 window = found.value();

    switch (action) {
    case AppWindowAction::focus: {
        // An unreadable state does not equal true, so such a window is raised without a restore. A
        // minimised one is restored first, and a refusal ends the action before the raise.
        if (m_access->window(window, windowTimeout).minimized == true
            && m_access->setMinimized(window, false) != AppWindowAccessResult::success)
            return {AppWindowError::unsupported};
        // Making it the main window is a courtesy; raising it is what counts.
        m_access->setMain(window);
        return outcomeOf(m_access->raise(window));
    }
    case AppWindowAction::minimize: {
        // A minimised window is restored; one whose state cannot be read is
        // minimised.
        const std::optional<bool> minimized = m_access->window(window, windowTimeout).minimized;
        // The state is read anew, not taken from the listing: true sends false, false sends true,
        // unreadable sends true.
        return outcomeOf(m_access->setMinimized(window, minimized ? !*minimized : true));
    }
    case AppWindowAction::close:
        // A window without a working close button refuses the press.
        return outcomeOf(m_access->pressClose(window));
    }
    return {AppWindowError::unsupported};
}

void AppWindowWorker::forget()
{
    m_windows.clear();
    m_owner.reset();
}

QString AppWindowWorker::displayTitle(const std::optional<QString>& title, int index)
{
    // A missing title and one of spaces both end up empty here; at index 0 either gives "Window
    // 1".
    const QString trimmed = title.value_or(QString()).trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("Window ") + QString::number(index + 1);
    // Cut between user-perceived characters, never inside one.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, trimmed);
    int characters = 0;
    // Asked to go past the end, toNextBoundary() returns -1 and position() becomes -1 too. "abc"
    // yields 1, 2, 3, -1 and is returned whole; a title of 300 characters stops after 240, at a
    // position in UTF-16 units, which is what left() takes.
    while (characters < titleLimit && graphemes.toNextBoundary() >= 0)
        ++characters;
    if (graphemes.position() < 0)
        return trimmed;
    return trimmed.left(graphemes.position());
}

} // namespace pierlane
