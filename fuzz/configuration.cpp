// The dock's configuration document: whatever the bytes, the decoders the
// store's load uses never crash, and a configuration they accept, once
// normalised as the load does, saves to JSON that loads back the same.
//
// The store's own reading of the document lives inside DockStore; this
// target decodes each member of the document with the same decoders, each on
// its own so that one bad member does not hide the others.

#include "FuzzSupport.h"

#include "dock/model/DockConfiguration.h"
#include "dock/model/FileShelfPolicy.h"
#include "dock/model/SavedPreset.h"
#include "dock/model/SharedDockPresentation.h"
#include "foundation/Json.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QUrl>

using namespace pierlane;

namespace {

template <typename Body>
void decodingMember(Body body)
{
    try {
        body();
    } catch (const JsonDecodeError&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = fuzz::inputBytes(data, size);
    QJsonObject document;
    try {
        document = json::parseObject(bytes);
    } catch (const JsonDecodeError&) {
        return 0;
    }
    decodingMember([&] { json::requiredInteger(document, QStringLiteral("version")); });
    decodingMember([&] {
        DockConfiguration configuration =
            DockConfiguration::fromJson(json::requiredValue(document, QStringLiteral("configuration")));
        configuration.normalize();
        const DockConfiguration back = DockConfiguration::fromJson(configuration.toJson());
        PIERLANE_FUZZ_CHECK(back == configuration);
    });
    decodingMember([&] {
        for (const QJsonValue& preset : json::requiredArray(document, QStringLiteral("presets"))) {
            SavedPreset decoded = SavedPreset::fromJson(preset);
            decoded.configuration.normalize();
            PIERLANE_FUZZ_CHECK(SavedPreset::fromJson(decoded.toJson()) == decoded);
        }
    });
    decodingMember([&] { json::optionalUuid(document, QStringLiteral("activePresetID")); });
    decodingMember([&] {
        if (const auto shared = json::optionalValue(document, QStringLiteral("sharedPresentation")))
            SharedDockPresentation::fromJson(*shared);
    });
    decodingMember([&] {
        if (const auto shelf = json::optionalValue(document, QStringLiteral("shelf"))) {
            for (const QJsonValue& entry : json::toArray(*shelf, QStringLiteral("shelf"))) {
                const QUrl url(json::toString(entry, QStringLiteral("shelf")), QUrl::StrictMode);
                FileShelfPolicy::valid(url);
            }
        }
    });
    decodingMember([&] { json::optionalBool(document, QStringLiteral("shelfIndicatorDismissed")); });
    return 0;
}
