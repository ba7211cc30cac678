#pragma once

// Values the token usage tests share: absent figures and UTC dates written as
// text.

#include "agents/TokenUsageSnapshot.h"

#include <QDateTime>

#include <optional>

namespace pierlane::tokenUsageTest {

inline constexpr std::optional<qint64> none = std::nullopt;
using Counts = TokenUsageCounts;

inline QDateTime utc(const char* text)
{
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODateWithMs).toUTC();
}

} // namespace pierlane::tokenUsageTest
