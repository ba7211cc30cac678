#pragma once

// One log file or folder of logs that token usage reads, with the agent whose
// format it holds. Stored as JSON under the user default "tokenUsageSource".

#include "agents/TokenUsageProvider.h"

#include <QHashFunctions>
#include <QJsonObject>
#include <QJsonValue>
#include <QUrl>

#include <optional>
#include <vector>

namespace pierlane {

struct TokenUsageSource {
    // `file`: one session log in JSON Lines form; `folder`: the reader follows
    // the newest log in it.
    enum class Kind { file, folder };

    QUrl url;
    Kind kind = Kind::file;
    TokenUsageProvider provider = TokenUsageProvider::codex;

    // {"url": absolute, percent-encoded URL text, "kind": ..., "provider": ...}
    QJsonObject toJson() const;
    // Strict: all three members are required, of type string, with known raw
    // values and a URL text that forms a URL; throws JsonDecodeError otherwise.
    // Other members are ignored.
    static TokenUsageSource fromJson(const QJsonValue& value);
    // fromJson without the exception.
    static std::optional<TokenUsageSource> decode(const QJsonValue& value);

    friend bool operator==(const TokenUsageSource&, const TokenUsageSource&) = default;
};

QString rawValue(TokenUsageSource::Kind kind);
template <> std::optional<TokenUsageSource::Kind> fromRawValue<TokenUsageSource::Kind>(const QString& raw);
template <> const std::vector<TokenUsageSource::Kind>& allCases<TokenUsageSource::Kind>();

inline size_t qHash(const TokenUsageSource& source, size_t seed = 0) noexcept
{
    return qHashMulti(seed, source.url, rawValue(source.kind), rawValue(source.provider));
}

} // namespace pierlane
