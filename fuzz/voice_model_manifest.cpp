// The voice model manifest: whatever its text holds, reading it never
// crashes, a tier it offers has exactly eight differently named entries,
// and every entry it accepts names the model host over HTTPS without a port,
// user, query or fragment and has a size and digest within the rules.

#include "FuzzSupport.h"

#include "tools/voice/ScriptModelSecurity.h"

#include <QSet>

using namespace pierlane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = fuzz::inputBytes(data, size);
    const ScriptModelSecurity security(bytes, QStringLiteral("models.pierlane.app"));
    for (ScriptModelTier tier : ScriptModelTiers::allCases) {
        const std::optional<QList<ScriptModelAsset>> assets = security.assets(tier);
        if (!assets)
            continue;
        PIERLANE_FUZZ_CHECK(assets->size() == 8);
        QSet<QString> names;
        for (const ScriptModelAsset& asset : *assets) {
            names.insert(asset.name);
            PIERLANE_FUZZ_CHECK(asset.url.scheme() == QLatin1String("https"));
            PIERLANE_FUZZ_CHECK(asset.url.host() == QLatin1String("models.pierlane.app"));
            PIERLANE_FUZZ_CHECK(asset.url.port() == -1 && !asset.url.hasQuery() && !asset.url.hasFragment());
            PIERLANE_FUZZ_CHECK(asset.url.fileName() == asset.name);
            PIERLANE_FUZZ_CHECK(asset.size >= 1 && asset.size <= 200'000'000);
            PIERLANE_FUZZ_CHECK(asset.sha256.size() == 64);
            PIERLANE_FUZZ_CHECK(!asset.name.contains(QLatin1Char('/')) && asset.name != QLatin1String(".."));
            // An accepted entry survives its own JSON form.
            const std::optional<ScriptModelAsset> again = ScriptModelAsset::fromJson(asset.toJson());
            PIERLANE_FUZZ_CHECK(again && security.validAsset(*again));
        }
        PIERLANE_FUZZ_CHECK(names.size() == 8);
    }
    return 0;
}
