/*
 * Declares the agent enum with its text form, its list of cases and its hash.
 */
#pragma once

// The local coding agents whose logs token usage reads.

#include "foundation/RawValue.h"

#include <QHashFunctions>
#include <QString>

#include <optional>
#include <vector>

namespace pierlane {

enum class TokenUsageProvider { codex, claude };

QString rawValue(TokenUsageProvider provider);
// Must be declared before first use, or the primary template would be picked instead.
template <> std::optional<TokenUsageProvider> fromRawValue<TokenUsageProvider>(const QString& raw);
template <> const std::vector<TokenUsageProvider>& allCases<TokenUsageProvider>();

// Found by argument-dependent lookup when the enum is a hash key.
inline size_t qHash(TokenUsageProvider provider, size_t seed = 0) noexcept
{
    return ::qHash(rawValue(provider), seed);
}

} // namespace pierlane
