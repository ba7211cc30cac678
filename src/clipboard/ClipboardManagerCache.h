#pragma once

// The clipboard history on disk: one binary property list, "history.plist",
// in a private folder (mode 0700, the file 0600). The whole list is read once
// when the history opens, replaced after every change and deleted when the
// history is cleared. Every item that goes in or comes out passes the
// pasteboard policy again, so an edited or damaged file yields fewer items or
// none, never one the capture would have refused.
//
// A load tells a missing file from one that is there but cannot be used:
//   - unreadable (an I/O error, something that is not a regular file): the
//     file is left alone and no save replaces it until a later load reads it;
//   - damaged (not a history, over the limits): the first save moves it aside
//     under a name of its own (mode 0600) before writing the new one;
//   - newer (written by a later version of the program): no save replaces it;
//     only an explicit clear removes it.
//
// Calls may come from any thread and never overlap (one lock); each blocks
// while the file system works, so the service runs them on a worker. Saves
// and clears carry the caller's revision: a request older than one already
// seen changes nothing and counts as done.

#include "clipboard/ClipboardManagerHistory.h"
#include "clipboard/ClipboardManagerItem.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QString>

#include <optional>

namespace pierlane {

struct ClipboardManagerCacheLoad {
    enum class State {
        missing,    // no folder or no file: a fresh history
        loaded,     // read and decoded; `items` are the valid ones
        unreadable, // there, but could not be read now; try again later
        damaged,    // there, but not a history this program can use
        newer,      // a history of a later format version
    };

    State state = State::missing;
    QList<ClipboardManagerItem> items;
    // Items of a loaded file left out because they failed validation.
    int dropped = 0;

    friend bool operator==(const ClipboardManagerCacheLoad&, const ClipboardManagerCacheLoad&) = default;
};

// How a save or clear ended.
enum class ClipboardManagerCacheResult {
    done,          // the file now holds the items (or is gone, for a clear)
    stale,         // a newer revision was already seen; nothing was done
    failed,        // nothing, or not everything, could be written or removed
    keptUnread,    // refused: the file on disk has not been read yet
    keptNewer,     // refused: the file on disk belongs to a newer version
};

// Whether a result leaves the caller's state on disk (or a newer one).
inline bool succeeded(ClipboardManagerCacheResult result)
{
    return result == ClipboardManagerCacheResult::done || result == ClipboardManagerCacheResult::stale;
}

class ClipboardManagerCache {
public:
    static constexpr qint64 diskLimit = 50331648;
    // The history never holds more than this, so no file of it does either.
    static constexpr int largestItemCount = ClipboardManagerHistory::largestCap;
    static constexpr qint64 contentBudget = ClipboardManagerHistory::byteBudget;
    static constexpr int pageTitleBytes = 1024;
    static constexpr qint64 formatVersion = 1;
    static inline const QString fileName = QStringLiteral("history.plist");
    // The store folder's name inside the data folder.
    static inline const QString folderName = QStringLiteral("ClipboardHistory");
    // A damaged file is kept as "history.damaged-<UTC time>[-n].plist".
    static inline const QString damagedPrefix = QStringLiteral("history.damaged-");

    // `directory` is the store folder (absolute); it is created by the first save.
    explicit ClipboardManagerCache(QString directory);

    // "ClipboardHistory" in the per-user data folder; nothing when there is none.
    static std::optional<QString> standardDirectory();

    QString directory() const { return m_directory; }
    QString filePath() const;
    // The highest revision a save or clear has accepted.
    quint64 revision() const;

    ClipboardManagerCacheLoad load();
    ClipboardManagerCacheResult save(const QList<ClipboardManagerItem>& items, quint64 revision);
    // Deletes the file, the damaged copies set aside and the leftovers of
    // interrupted writes.
    ClipboardManagerCacheResult clear(quint64 revision);

    // Whether a stored item is consistent: the policy derives the same item
    // from its data, the page title is at most 1,024 bytes of UTF-8 and the
    // thumbnail one the views' decoder accepts (a complete PNG of at most
    // 640 by 640 pixels and 1,048,576 bytes).
    static bool valid(const ClipboardManagerItem& item);
    // The decoding and checks of load() on bytes already read (a file of
    // 1 ... diskLimit bytes); never `missing` or `unreadable`.
    static ClipboardManagerCacheLoad decode(const QByteArray& bytes);
    // The file's bytes for `items`; nothing when they cannot be encoded.
    static std::optional<QByteArray> encode(const QList<ClipboardManagerItem>& items);

private:
    ClipboardManagerCacheResult clearLocked(quint64 revision);
    bool safeDirectory() const;
    bool moveDamagedAside();

    mutable QMutex m_mutex;
    const QString m_directory;
    quint64 m_revision = 0;
    // What the last load found on disk, until a save or clear settles it.
    bool m_unread = false;
    bool m_damaged = false;
    bool m_newer = false;
};

} // namespace pierlane
