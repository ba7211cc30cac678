// An RTF file the user imports as a script: reading never crashes or runs
// past its bounds, text comes only from a document that begins as RTF, and
// the text never holds more characters than the reader's limit (nor, since
// every character costs at least one input byte, more than the input had).

#include "FuzzSupport.h"

#include "tools/script/RtfPlainText.h"

using namespace pierlane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray body = fuzz::inputBytes(data, size);
    const std::optional<QString> text = RtfPlainText::read(body);
    if (text) {
        PIERLANE_FUZZ_CHECK(body.startsWith("{\\rtf"));
        PIERLANE_FUZZ_CHECK(text->size() <= RtfPlainText::maximumCharacters);
        PIERLANE_FUZZ_CHECK(text->size() <= body.size());
    }
    return 0;
}
