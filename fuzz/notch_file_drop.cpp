// Files dropped on the notch: whatever the drag carries, reading it never
// crashes, a taken drop holds 1 to 12 local file URLs without a host, and a
// taken drop always offers a file.

#include "FuzzSupport.h"

#include "notch/NotchFileDrop.h"

using namespace pierlane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray body = fuzz::inputBytes(data, size);
    const bool offers = NotchFileDrop::offersFileURL(body);
    if (const std::optional<QList<QUrl>> urls = NotchFileDrop::droppedFileURLs(body)) {
        PIERLANE_FUZZ_CHECK(!urls->isEmpty());
        PIERLANE_FUZZ_CHECK(urls->size() <= NotchFileDrop::maximumItems);
        PIERLANE_FUZZ_CHECK(offers);
        for (const QUrl& url : *urls) {
            PIERLANE_FUZZ_CHECK(url.isLocalFile());
            PIERLANE_FUZZ_CHECK(url.host().isEmpty());
            PIERLANE_FUZZ_CHECK(url.path().startsWith(QLatin1Char('/')));
        }
    }
    NotchFileDrop::localFileURL(body.left(NotchFileDrop::maximumItemBytes + 1));
    return 0;
}
