#pragma once

// Turning the files of a drop on the File shelf window into shelf entries.
// The dropped URLs are read at once, while the drop is still being answered,
// so that its answer says what really happened: the drag bounces back when
// none of its items was kept, and the items that were left out are named
// instead of vanishing.

#include "dock/model/DockStore.h"

#include <QList>
#include <QUrl>

class QMimeData;

namespace pierlane {

struct FileShelfDropResult {
    // The drop was taken: at least one of its files is on the shelf now.
    bool taken = false;
    // The dropped files that went to the shelf, in drop order.
    QList<QUrl> kept;
    // The dropped items left out: not a local file of this machine, a
    // folder, or nothing at that path.
    QList<QUrl> refused;

    bool operator==(const FileShelfDropResult&) const = default;
};

namespace FileShelfDrop {

inline constexpr int maximumItems = 12;

// Whether a drag offers file URLs at all (what the window accepts to hover).
bool offersFiles(const QMimeData& data);

// Refuses the whole drop (nothing read, nothing refused by name) while the
// store takes no drops for the dock, or with no item or more than
// `maximumItems` items. Otherwise keeps the local files that are not
// folders and merges them into the shelf in one step.
FileShelfDropResult receive(const QMimeData& data, DockStore& store);

} // namespace FileShelfDrop
} // namespace pierlane
