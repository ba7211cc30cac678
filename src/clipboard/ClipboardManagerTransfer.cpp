/*
 * Builds pasteboard items from a stored clip along two paths. A file clip becomes one item per
 * URL, and other clips become a single item of data by type. copyItems() and writers() choose the
 * path by kind and differ in whether the marker is added. An empty result means that nothing may
 * be written.
 */
#include "clipboard/ClipboardManagerTransfer.h"

#include "clipboard/ClipboardManagerPasteboardPolicy.h"

namespace pierlane::ClipboardManagerTransfer {

namespace {

namespace Policy = ClipboardManagerPasteboardPolicy;

// One item per validated file URL, each with the URL's absolute string.
QList<PasteboardItem> fileItems(const ClipboardManagerItem& item, bool marked)
{
    QList<PasteboardItem> items;
    const QStringList strings = item.originalFileURLs.value_or(QStringList());
    // The strings parsed as they are, so each is its URL's absolute string.
    if (!Policy::validatedFileURLs(strings))
        return items;
    for (const QString& url : strings) {
        PasteboardItem entry{{Policy::fileURLType, url.toUtf8()}};
        if (marked)
            entry.insert(Policy::markerType, markerValue());
        items.append(entry);
    }
    return items;
}

} // namespace

QByteArray markerValue()
{
    return QByteArray(1, '\x01');
}

PasteboardItem originalRepresentations(const ClipboardManagerItem& item)
{
    // Also refuses a clip of another kind that carries file URLs; file content goes through
    // fileItems().
    if (item.kind == ClipboardManagerKind::file || item.originalFileURLs)
        return {};
    PasteboardItem result;
    for (auto it = item.representations.begin(); it != item.representations.end(); ++it) {
        if (Policy::allowedTypes().contains(it.key()) && it.key() != Policy::fileURLType)
            result.insert(it.key(), it.value());
    }
    // Stored data wins over these fallbacks, and the text comes before the URL. A clip with
    // nothing but originalURL ends up with the same bytes under both the link type and the plain
    // text type.
    if (item.originalText && !result.contains(Policy::plainTextType))
        result.insert(Policy::plainTextType, item.originalText->toUtf8());
    if (item.originalURL) {
        if (!result.contains(Policy::linkType))
            result.insert(Policy::linkType, item.originalURL->toUtf8());
        if (!result.contains(Policy::plainTextType))
            result.insert(Policy::plainTextType, item.originalURL->toUtf8());
    }
    // Runs the rebuilt data through the policy as if it were a fresh capture. If the policy would
    // now refuse it or sort it under another kind, nothing is written. The marker is not part of
    // this test, since copyRepresentations() adds it afterwards.
    ClipboardManagerSnapshot snapshot;
    snapshot.advertisedTypes = result.keys();
    snapshot.representations = result;
    const std::optional<ClipboardManagerItem> derived = Policy::item(snapshot);
    if (!derived || derived->kind != item.kind)
        return {};
    return result;
}

PasteboardItem copyRepresentations(const ClipboardManagerItem& item)
{
    PasteboardItem result = originalRepresentations(item);
    // Must come before the marker is added, or a refused clip would yield an item holding nothing
    // but the marker.
    if (result.isEmpty())
        return {};
    result.insert(Policy::markerType, markerValue());
    return result;
}

QList<PasteboardItem> copyItems(const ClipboardManagerItem& item)
{
    if (item.kind == ClipboardManagerKind::file)
        return fileItems(item, true);
    const PasteboardItem data = copyRepresentations(item);
    if (data.isEmpty())
        return {};
    return {data};
}

QList<PasteboardItem> writers(const ClipboardManagerItem& item)
{
    if (item.kind == ClipboardManagerKind::file)
        return fileItems(item, false);
    const PasteboardItem data = originalRepresentations(item);
    if (data.isEmpty())
        return {};
    return {data};
}

} // namespace pierlane::ClipboardManagerTransfer
