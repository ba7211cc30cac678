// SRT files the user imports: whatever bytes arrive, reading either refuses
// them with one of the caption feature's errors or gives captions that pass
// the list rule; those captions write back to SRT that reads to the same
// times, texts and (sorted by start) order.

#include "FuzzSupport.h"

#include "recorder/render/RecorderCaptionError.h"
#include "recorder/render/RecorderCaptionFile.h"
#include "recorder/render/RecorderCaptionValidation.h"

#include <QStringDecoder>

using namespace pierlane;

namespace {

bool sameCues(const std::vector<RecorderCaption>& a, const std::vector<RecorderCaption>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].start != b[i].start || a[i].end != b[i].end || a[i].text != b[i].text)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Decoded as reading a file decodes it.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    const QString text = decoder.decode(fuzz::inputBytes(data, size));
    if (decoder.hasError())
        return 0;
    std::vector<RecorderCaption> captions;
    try {
        captions = RecorderCaptionFile::parse(text);
    } catch (const RecorderCaptionException& e) {
        PIERLANE_FUZZ_CHECK(!message(e.error()).isEmpty());
        return 0;
    }
    RecorderCaptionValidation::validate(captions);
    QString written;
    try {
        written = RecorderCaptionFile::string(captions, 0);
    } catch (const RecorderCaptionException& e) {
        // Blocks end with an empty line when written, which may take a file
        // at the limit over it; nothing else may fail.
        PIERLANE_FUZZ_CHECK(e.error() == RecorderCaptionError::fileTooLarge);
        return 0;
    }
    PIERLANE_FUZZ_CHECK(sameCues(RecorderCaptionFile::parse(written), RecorderCaptionFile::trimmed(captions, 0)));
    return 0;
}
