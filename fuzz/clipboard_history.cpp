// The clipboard history file as a load reads it: whatever the bytes, decoding
// never aborts; what it accepts holds at most 100 items with distinct ids,
// each passing the store's validation, and saves and reads back the same.

#include "FuzzSupport.h"

#include "clipboard/ClipboardManagerCache.h"

#include <QSet>

using namespace pierlane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using State = ClipboardManagerCacheLoad::State;
    const QByteArray bytes = fuzz::inputBytes(data, size);
    const ClipboardManagerCacheLoad load = ClipboardManagerCache::decode(bytes);
    PIERLANE_FUZZ_CHECK(load.state == State::loaded || load.state == State::damaged || load.state == State::newer);
    if (load.state != State::loaded) {
        PIERLANE_FUZZ_CHECK(load.items.isEmpty() && load.dropped == 0);
        return 0;
    }
    PIERLANE_FUZZ_CHECK(load.items.size() + load.dropped <= ClipboardManagerCache::largestItemCount);
    QSet<QUuid> ids;
    qint64 cost = 0;
    for (const ClipboardManagerItem& item : load.items) {
        PIERLANE_FUZZ_CHECK(ClipboardManagerCache::valid(item));
        PIERLANE_FUZZ_CHECK(!ids.contains(item.id));
        ids.insert(item.id);
        cost += item.byteCost();
    }
    PIERLANE_FUZZ_CHECK(cost <= ClipboardManagerCache::contentBudget);
    const std::optional<QByteArray> again = ClipboardManagerCache::encode(load.items);
    PIERLANE_FUZZ_CHECK(again.has_value());
    const ClipboardManagerCacheLoad reread = ClipboardManagerCache::decode(*again);
    PIERLANE_FUZZ_CHECK(reread.state == State::loaded && reread.dropped == 0 && reread.items == load.items);
    return 0;
}
