// The association files (mimeapps.list, defaults.list, mimeinfo.cache):
// whatever the bytes, parsing never crashes, and every id it keeps is a
// plain desktop-file name listed once under a MIME type.

#include "FuzzSupport.h"

#include "platform/MimeAppsList.h"

using namespace pierlane;

namespace {

void checkGroup(const QHash<QString, QStringList>& group)
{
    for (auto it = group.constBegin(); it != group.constEnd(); ++it) {
        PIERLANE_FUZZ_CHECK(it.key().contains(QLatin1Char('/')));
        PIERLANE_FUZZ_CHECK(!it.value().isEmpty());
        QStringList unique = it.value();
        PIERLANE_FUZZ_CHECK(unique.removeDuplicates() == 0);
        for (const QString& id : it.value()) {
            PIERLANE_FUZZ_CHECK(id.endsWith(QLatin1String(".desktop")));
            PIERLANE_FUZZ_CHECK(!id.contains(QLatin1Char('/')));
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const MimeAppsList list = MimeAppsList::parse(fuzz::inputBytes(data, size));
    checkGroup(list.defaultApplications);
    checkGroup(list.addedAssociations);
    checkGroup(list.removedAssociations);
    checkGroup(list.cachedAssociations);
    return 0;
}
