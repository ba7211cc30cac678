// SystemDock.ini: whatever the bytes, parsing never crashes, and a file it
// accepts serialises to one that parses to the same document.

#include "FuzzSupport.h"

#include "platform/linux/SystemDockFile.h"

using namespace pierlane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = fuzz::inputBytes(data, size);
    QString error;
    const std::optional<SystemDockFile::Document> document = SystemDockFile::parse(bytes, &error);
    if (!document) {
        PIERLANE_FUZZ_CHECK(!error.isEmpty());
        return 0;
    }
    SystemDockFile::domain(*document);
    const QByteArray written = SystemDockFile::serialise(*document);
    const std::optional<SystemDockFile::Document> again = SystemDockFile::parse(written, &error);
    PIERLANE_FUZZ_CHECK(again.has_value());
    PIERLANE_FUZZ_CHECK(*again == *document);
    PIERLANE_FUZZ_CHECK(SystemDockFile::serialise(*again) == written);
    return 0;
}
