// The recovery file's property list: whatever the bytes, reading never
// aborts, and what it reads writes back and reads back the same.

#include "FuzzSupport.h"

#include "platform/PropertyList.h"

using namespace pierlane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = fuzz::inputBytes(data, size);
    QString error;
    PropertyList::ParseFailure failure = PropertyList::ParseFailure::notAPropertyList;
    const std::optional<QVariant> value = PropertyList::parse(bytes, &error, &failure);
    if (!value) {
        PIERLANE_FUZZ_CHECK(!error.isEmpty());
        return 0;
    }
    const std::optional<QByteArray> written = PropertyList::toBinary(*value, &error);
    PIERLANE_FUZZ_CHECK(written.has_value());
    const std::optional<QVariant> again = PropertyList::parse(*written, &error);
    PIERLANE_FUZZ_CHECK(again.has_value());
    // Compared as written bytes: a NaN real equals itself there.
    PIERLANE_FUZZ_CHECK(PropertyList::toBinary(*again) == written);
    return 0;
}
