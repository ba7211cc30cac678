/*
 * Keeps a newest-first list of clips within two limits, a count and a byte total. Insertion and
 * enrichment end in trim(), since both can add bytes, and restoring goes through insertion, so
 * stored clips meet the same merging and limits as new ones. Removal only shrinks the list and
 * needs no trim.
 */
#include "clipboard/ClipboardManagerHistory.h"

#include <algorithm>

namespace pierlane {

int ClipboardManagerHistory::effectiveCap() const
{
    return std::clamp(cap, 1, largestCap);
}

void ClipboardManagerHistory::insert(ClipboardManagerItem item)
{
    const auto same = std::find_if(items.begin(), items.end(), [&](const ClipboardManagerItem& existing) {
        return existing.fingerprint == item.fingerprint;
    });
    if (same != items.end()) {
        const ClipboardManagerItem old = *same;
        items.erase(same);
        // Keeping the old id lets a later enrich() or remove() that still holds it reach the clip
        // after it is copied again.
        item.id = old.id;
        if (!item.thumbnailPNG)
            item.thumbnailPNG = old.thumbnailPNG;
        if (!item.pageTitle)
            item.pageTitle = old.pageTitle;
    }
    items.prepend(std::move(item));
    trim();
}

void ClipboardManagerHistory::trim()
{
    for (;;) {
        while (items.size() > effectiveCap())
            items.removeLast();
        if (items.isEmpty())
            return;
        qint64 total = 0;
        for (const ClipboardManagerItem& item : items)
            total += item.byteCost();
        if (total <= byteBudget)
            return;
        // Nothing exempts the newest clip: one that exceeds the budget alone is dropped too,
        // leaving the list empty.
        items.removeLast();
    }
}

void ClipboardManagerHistory::restore(const QList<ClipboardManagerItem>& given)
{
    items.clear();
    QList<ClipboardManagerItem> ordered = given;
    // insert() prepends, so ascending dates end newest first; among equal dates the one given last
    // ends in front.
    std::stable_sort(ordered.begin(), ordered.end(), [](const ClipboardManagerItem& a, const ClipboardManagerItem& b) {
        return a.added < b.added;
    });
    for (ClipboardManagerItem& item : ordered)
        insert(std::move(item));
}

void ClipboardManagerHistory::enrich(const QUuid& id, const std::optional<QString>& title,
                                     const std::optional<QByteArray>& image)
{
    const auto found = std::find_if(items.begin(), items.end(),
                                    [&](const ClipboardManagerItem& item) { return item.id == id; });
    if (found == items.end())
        return;
    if (title && !title->isEmpty())
        found->pageTitle = clipboardManagerPrefix(*title, pageTitleCharacters);
    if (image)
        found->thumbnailPNG = *image;
    trim();
}

void ClipboardManagerHistory::remove(const QUuid& id)
{
    items.removeIf([&](const ClipboardManagerItem& item) { return item.id == id; });
}

} // namespace pierlane
