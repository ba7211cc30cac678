// A copy as the capture turns it into a history item, and the item as the
// history file stores it: whatever the copied bytes, a clip the capture
// accepts is one the store accepts, writes and reads back the same (one clip
// the store refused would stop every later save of the whole history).
//
// The first byte picks the representations the rest of the input is copied
// under; where there are two, the rest is split in half between them.

#include "FuzzSupport.h"

#include "clipboard/ClipboardManagerCache.h"
#include "clipboard/ClipboardManagerImage.h"
#include "clipboard/ClipboardManagerPasteboardPolicy.h"

#include <algorithm>

using namespace pierlane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    namespace Policy = ClipboardManagerPasteboardPolicy;
    using State = ClipboardManagerCacheLoad::State;
    const QByteArray bytes = fuzz::inputBytes(data, size);
    if (bytes.isEmpty())
        return 0;
    const QByteArray rest = bytes.mid(1);
    const QByteArray first = rest.left(rest.size() / 2);
    const QByteArray second = rest.mid(rest.size() / 2);
    QMap<QString, QByteArray> representations;
    switch (quint8(bytes.at(0)) % 7) {
    case 0: representations = {{Policy::plainTextType, rest}}; break;
    case 1: representations = {{Policy::linkType, rest}}; break;
    case 2: representations = {{Policy::pngType, rest}}; break;
    case 3: representations = {{Policy::tiffType, rest}}; break;
    case 4: representations = {{Policy::pngType, first}, {Policy::plainTextType, second}}; break;
    case 5: representations = {{Policy::htmlType, first}, {Policy::plainTextType, second}}; break;
    default: representations = {{Policy::fileURLType, rest}}; break;
    }
    ClipboardManagerSnapshot snapshot;
    snapshot.changeCount = 1;
    snapshot.advertisedTypes = representations.keys();
    std::sort(snapshot.advertisedTypes.begin(), snapshot.advertisedTypes.end());
    snapshot.representations = representations;

    const std::optional<ClipboardManagerItem> item = ClipboardManagerImage::prepare(snapshot);
    if (!item)
        return 0;
    PIERLANE_FUZZ_CHECK(ClipboardManagerCache::valid(*item));
    const std::optional<QByteArray> file = ClipboardManagerCache::encode({*item});
    PIERLANE_FUZZ_CHECK(file.has_value());
    const ClipboardManagerCacheLoad load = ClipboardManagerCache::decode(*file);
    PIERLANE_FUZZ_CHECK(load.state == State::loaded && load.dropped == 0);
    PIERLANE_FUZZ_CHECK(load.items == QList<ClipboardManagerItem>{*item});
    return 0;
}
