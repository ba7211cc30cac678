#include "tools/FileShelfDrop.h"

#include "dock/model/FileShelfPolicy.h"

#include <QFileInfo>
#include <QMimeData>

namespace pierlane::FileShelfDrop {

namespace {

bool keepable(const QUrl& url)
{
    if (!FileShelfPolicy::valid(url))
        return false;
    // The shelf holds files; a folder (or a link to one) would show as a card
    // that no file action can use, and a path with nothing behind it is a
    // leftover of a drag from somewhere else.
    const QFileInfo info(url.toLocalFile());
    return info.exists() && !info.isDir();
}

} // namespace

bool offersFiles(const QMimeData& data)
{
    return data.hasUrls();
}

FileShelfDropResult receive(const QMimeData& data, DockStore& store)
{
    FileShelfDropResult result;
    if (!store.acceptsShelfDrops(FileShelfOrigin::dock) || !data.hasUrls())
        return result;
    const QList<QUrl> urls = data.urls();
    if (urls.isEmpty() || urls.size() > maximumItems)
        return result;
    for (const QUrl& url : urls)
        (keepable(url) ? result.kept : result.refused).append(url);
    if (result.kept.isEmpty())
        return result;
    result.taken = store.retainSharedFiles(result.kept);
    if (!result.taken) {
        result.refused += result.kept;
        result.kept.clear();
    }
    return result;
}

} // namespace pierlane::FileShelfDrop
