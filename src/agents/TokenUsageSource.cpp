/*
 * Turns a token usage source into JSON and back. Writing and reading share the three member keys
 * and the raw names of the enums, so a change to either makes stored sources unreadable. Reading
 * is strict and throws; decode wraps it for callers that want an empty result instead.
 */
#include "agents/TokenUsageSource.h"

#include "foundation/Json.h"

namespace pierlane {

namespace {
const QString urlKey = QStringLiteral("url");
const QString kindKey = QStringLiteral("kind");
const QString providerKey = QStringLiteral("provider");
} // namespace

QString rawValue(TokenUsageSource::Kind kind)
{
    // These names are stored in JSON and also feed the source's hash.
    switch (kind) {
    case TokenUsageSource::Kind::file: return QStringLiteral("file");
    case TokenUsageSource::Kind::folder: return QStringLiteral("folder");
    }
    return {};
}

template <> std::optional<TokenUsageSource::Kind> fromRawValue<TokenUsageSource::Kind>(const QString& raw)
{
    for (TokenUsageSource::Kind kind : allCases<TokenUsageSource::Kind>()) {
        if (rawValue(kind) == raw)
            return kind;
    }
    return std::nullopt;
}

template <> const std::vector<TokenUsageSource::Kind>& allCases<TokenUsageSource::Kind>()
{
    static const std::vector<TokenUsageSource::Kind> cases{TokenUsageSource::Kind::file,
                                                           TokenUsageSource::Kind::folder};
    return cases;
}

QJsonObject TokenUsageSource::toJson() const
{
    // Full encoding writes a space in a path as %20, so the text passes the strict parse in
    // fromJson.
    return QJsonObject{
        {urlKey, url.toString(QUrl::FullyEncoded)},
        {kindKey, rawValue(kind)},
        {providerKey, rawValue(provider)},
    };
}

TokenUsageSource TokenUsageSource::fromJson(const QJsonValue& value)
{
    const QJsonObject object = json::toObject(value, QStringLiteral("TokenUsageSource"));
    const QString text = json::requiredString(object, urlKey);
    // Strict mode refuses malformed text where the default tolerant mode would repair it.
    const QUrl url(text, QUrl::StrictMode);
    if (text.isEmpty() || !url.isValid())
        throw JsonDecodeError(QStringLiteral("url: \"%1\" is not a URL").arg(text));
    TokenUsageSource source;
    source.url = url;
    source.kind = json::toEnum<Kind>(json::requiredValue(object, kindKey), kindKey, fromRawValue<Kind>);
    source.provider = json::toEnum<TokenUsageProvider>(json::requiredValue(object, providerKey), providerKey,
                                                       fromRawValue<TokenUsageProvider>);
    return source;
}

std::optional<TokenUsageSource> TokenUsageSource::decode(const QJsonValue& value)
{
    try {
        return fromJson(value);
    } catch (const JsonDecodeError&) {
        // Only a decode error becomes nothing; other exceptions still reach the caller.
        return std::nullopt;
    }
}

} // namespace pierlane
