// The update feed: whatever the bytes, splitting off the signed-feed block
// and reading the appcast never crash; a split gives a prefix of the input
// and a 64-byte signature; every item kept has a version, and the newest
// update is newer than the installed version and than every other item.
// (A real check verifies the signature before it parses; the parser is
// fuzzed on its own so that it is reached at all.)

#include "FuzzSupport.h"

#include "support/UpdateFeed.h"

using namespace pierlane;

namespace {

void checkItems(const QByteArray& body)
{
    const std::optional<QList<AppcastItem>> items = UpdateFeed::parseAppcast(body);
    if (!items)
        return;
    const QString installed = QStringLiteral("1.0");
    for (const AppcastItem& item : *items) {
        PIERLANE_FUZZ_CHECK(!item.versionString.isEmpty());
        PIERLANE_FUZZ_CHECK(!item.displayVersionString.isEmpty());
        PIERLANE_FUZZ_CHECK(UpdateFeed::compareVersions(item.versionString, item.versionString) == 0);
        PIERLANE_FUZZ_CHECK(UpdateFeed::compareVersions(item.versionString, installed)
                            == -UpdateFeed::compareVersions(installed, item.versionString));
    }
    if (const std::optional<AppcastItem> newest = UpdateFeed::newestUpdate(*items, installed)) {
        PIERLANE_FUZZ_CHECK(UpdateFeed::compareVersions(newest->versionString, installed) > 0);
        for (const AppcastItem& item : *items)
            PIERLANE_FUZZ_CHECK(UpdateFeed::compareVersions(item.versionString, newest->versionString) <= 0);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray feed = fuzz::inputBytes(data, size);
    if (const std::optional<UpdateFeed::SignedFeed> split = UpdateFeed::splitSigned(feed)) {
        PIERLANE_FUZZ_CHECK(feed.startsWith(split->body));
        PIERLANE_FUZZ_CHECK(split->signature.size() == 64);
        checkItems(split->body);
    }
    checkItems(feed);
    return 0;
}
