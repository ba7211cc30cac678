// What the snapshot child printed, as the history decodes it: whatever the
// bytes, decoding never aborts; an accepted snapshot passes the pasteboard
// policy, encodes and decodes back the same, and its item (if any) keeps to
// the history's rules.

#include "FuzzSupport.h"

#include "clipboard/ClipboardManagerCaptureHelper.h"
#include "clipboard/ClipboardManagerPasteboardPolicy.h"
#include "platform/PropertyList.h"

using namespace pierlane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    namespace Helper = ClipboardManagerCaptureHelper;
    namespace Policy = ClipboardManagerPasteboardPolicy;
    const QByteArray bytes = fuzz::inputBytes(data, size);
    // The count the seeds carry; any other count must be refused.
    const std::optional<QVariant> value = PropertyList::parse(bytes);
    const qint64 count = value ? value->toMap().value(QStringLiteral("changeCount")).toLongLong() : 0;
    const std::optional<ClipboardManagerSnapshot> snapshot = Helper::decode(bytes, count);
    if (!snapshot)
        return 0;
    PIERLANE_FUZZ_CHECK(!Helper::decode(bytes, count + 1).has_value());
    PIERLANE_FUZZ_CHECK(Policy::valid(*snapshot));
    const std::optional<QByteArray> again = Helper::encode(*snapshot);
    PIERLANE_FUZZ_CHECK(again.has_value());
    PIERLANE_FUZZ_CHECK(Helper::decode(*again, count) == snapshot);
    if (const std::optional<ClipboardManagerItem> item = Policy::item(*snapshot)) {
        PIERLANE_FUZZ_CHECK(item->fingerprint.size() == 64);
        PIERLANE_FUZZ_CHECK(item->byteCost() >= 1024);
        const std::optional<ClipboardManagerItem> decoded = ClipboardManagerItem::fromPropertyList(item->toPropertyList());
        PIERLANE_FUZZ_CHECK(decoded == item);
    }
    return 0;
}
