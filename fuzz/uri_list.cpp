// Dropped uri-lists: whatever the drag carries, reading its entries and
// files never crashes, and a local file URL comes back without a host.

#include "FuzzSupport.h"

#include "dock/view/DockFileDrop.h"

#include <QMimeData>

using namespace pierlane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray body = fuzz::inputBytes(data, size);
    DockFileDrop::entries(body);
    for (const QByteArray& entry : DockFileDrop::entries(body, DockFileDrop::maximumEntries)) {
        if (const std::optional<QUrl> url = DockFileDrop::localFileURL(entry)) {
            PIERLANE_FUZZ_CHECK(url->isLocalFile());
            PIERLANE_FUZZ_CHECK(url->host().isEmpty());
        }
    }
    DockFileDrop::droppedFiles(body);
    QMimeData drag;
    drag.setData(DockFileDrop::uriListType, body);
    DockFileDrop::offersFiles(drag);
    DockFileDrop::droppedFiles(drag);
    return 0;
}
