// The render options of a recorder project as a project file holds them:
// whatever JSON object arrives, decoding either fails with a decoding error
// or gives options whose check refuses them with the one invalidOptions
// error or returns them unchanged, and which encode and decode back to the
// same value. Their captions go through the caption rules without crashing.

#include "FuzzSupport.h"

#include "foundation/Json.h"
#include "recorder/project/RecorderRenderError.h"
#include "recorder/project/RecorderRenderOptions.h"
#include "recorder/render/RecorderCaptionError.h"
#include "recorder/render/RecorderCaptionValidation.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace pierlane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = fuzz::inputBytes(data, size);
    // The project coding refuses deeper or larger documents before decoding.
    if (!json::withinLimits(bytes, 64, 100000))
        return 0;
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (!document.isObject())
        return 0;
    RecorderRenderOptions options;
    try {
        options = RecorderRenderOptions::fromJson(document.object());
    } catch (const JsonDecodeError&) {
        return 0;
    }
    PIERLANE_FUZZ_CHECK(RecorderRenderOptions::fromJson(options.toJson()) == options);
    try {
        PIERLANE_FUZZ_CHECK(options.validated() == options);
    } catch (const RecorderRenderException& e) {
        PIERLANE_FUZZ_CHECK(e.error() == RecorderRenderError::invalidOptions());
    }
    try {
        RecorderCaptionValidation::validate(options.captions);
    } catch (const RecorderCaptionException&) {
    }
    return 0;
}
