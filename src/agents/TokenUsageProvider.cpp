/*
 * Maps the agent enum to its stored text and back, with the reverse lookup going through the same
 * two functions.
 */
#include "agents/TokenUsageProvider.h"

namespace pierlane {

// A value outside the enum falls through the switch and gives a null string.
QString rawValue(TokenUsageProvider provider)
{
    switch (provider) {
    case TokenUsageProvider::codex: return QStringLiteral("codex");
    case TokenUsageProvider::claude: return QStringLiteral("claude");
    }
    return {};
}

template <> std::optional<TokenUsageProvider> fromRawValue<TokenUsageProvider>(const QString& raw)
{
    // Compares exactly, so "Codex" gives no provider.
    for (TokenUsageProvider provider : allCases<TokenUsageProvider>()) {
        if (rawValue(provider) == raw)
            return provider;
    }
    return std::nullopt;
}

template <> const std::vector<TokenUsageProvider>& allCases<TokenUsageProvider>()
{
    static const std::vector<TokenUsageProvider> cases{TokenUsageProvider::codex, TokenUsageProvider::claude};
    return cases;
}

} // namespace pierlane
