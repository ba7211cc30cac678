#pragma once

// The windows of one application as its window list shows them, and the
// worker that reads and acts on them. The worker's calls block on the window
// system (bounded by time-outs), so it runs on a serial background thread and
// hands out plain values: each listed window is known to the caller only by
// an identifier the worker gave it.

#include "foundation/RawValue.h"
#include "platform/AppWindowAccess.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QUuid>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace pierlane {

// One listed window.
struct AppWindowItem {
    // Given by the listing that found the window; valid until the next
    // listing or until the service stops.
    QUuid id;
    QString title;
    bool minimized = false;
    bool canMinimize = false;
    bool canClose = false;

    friend bool operator==(const AppWindowItem&, const AppWindowItem&) = default;
};

enum class AppWindowAction { focus, minimize, close };

QString rawValue(AppWindowAction action);
template <> std::optional<AppWindowAction> fromRawValue<AppWindowAction>(const QString& raw);
template <> const std::vector<AppWindowAction>& allCases<AppWindowAction>();

enum class AppWindowError { permission, unavailable, expired, unsupported };

QString rawValue(AppWindowError error);
template <> std::optional<AppWindowError> fromRawValue<AppWindowError>(const QString& raw);
template <> const std::vector<AppWindowError>& allCases<AppWindowError>();
// The sentence the user reads.
QString message(AppWindowError error);

// What a listing ended with: the windows, a failure, or a cancellation.
struct AppWindowListing {
    QList<AppWindowItem> items;
    std::optional<AppWindowError> error;
    bool cancelled = false;

    friend bool operator==(const AppWindowListing&, const AppWindowListing&) = default;
};

// What an action ended with: success (no error), a failure, or a
// cancellation.
struct AppWindowOutcome {
    std::optional<AppWindowError> error;
    bool cancelled = false;

    friend bool operator==(const AppWindowOutcome&, const AppWindowOutcome&) = default;
};

// Serial: call it from one thread at a time (the service's worker thread),
// never from the main thread.
class AppWindowWorker {
public:
    // Asked between steps; true stops the request.
    using Cancelled = std::function<bool()>;

    // At most this many windows are listed.
    static constexpr int windowLimit = 24;
    // A listing stops reading windows at this time after it began.
    static constexpr std::chrono::milliseconds listDeadline{2000};
    // How long the window list of the application may take.
    static constexpr std::chrono::milliseconds listTimeout{150};
    // How long one window's facts may take.
    static constexpr std::chrono::milliseconds windowTimeout{120};
    // Titles are cut to this many user-perceived characters.
    static constexpr int titleLimit = 240;

    explicit AppWindowWorker(std::shared_ptr<AppWindowAccess> access);

    // The windows of process `pid`, in the application's order. Forgets the
    // windows of the previous listing first, whatever the result.
    AppWindowListing list(qint32 pid, const Cancelled& cancelled = {});
    // Acts on the window `id` of the last listing, which must have been of
    // process `pid`.
    AppWindowOutcome perform(AppWindowAction action, const QUuid& id, qint32 pid, const Cancelled& cancelled = {});
    // Forgets every window and the owner.
    void forget();

    // The title shown for a window: trimmed, cut to `titleLimit` characters,
    // "Window N" (N = index + 1) when nothing is left.
    static QString displayTitle(const std::optional<QString>& title, int index);

    // The windows of the last listing, by the identifier given to each.
    const QHash<QUuid, quint32>& windows() const { return m_windows; }
    std::optional<qint32> owner() const { return m_owner; }

private:
    std::shared_ptr<AppWindowAccess> m_access;
    QHash<QUuid, quint32> m_windows;
    std::optional<qint32> m_owner;
};

} // namespace pierlane
