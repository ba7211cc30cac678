#pragma once

// The texts the token usage views, the widget and the notch's usage tab show
// for counts, the cache share and a recorded cost. The compact count is the
// same in every locale (a point, "k" and "m") so that the dock's narrow faces
// keep one width; the grouped count and the share follow the locale.

#include "agents/TokenUsageDecimal.h"
#include "agents/TokenUsageSnapshot.h"

#include <QLocale>
#include <QString>

#include <optional>

namespace pierlane::TokenUsageFormat {

// "—" when absent; up to 999 the digits; then one decimal of thousands ("k")
// or millions ("m"), a trailing ".0" dropped.
QString compact(std::optional<qint64> count);

// The count with the locale's grouping (1,234,567 in English).
QString grouped(qint64 count, const QLocale& locale = QLocale());

// The share of the input read from the cache, when the log reports one that
// makes sense: cached input present, input at least 1, cached input between
// 0 and the input.
std::optional<double> cacheShare(const std::optional<TokenUsageCounts>& counts);

// A fraction as a whole percentage in the locale's percent format ("46%" in
// English, "46 %" in German).
QString percent(double fraction, const QLocale& locale = QLocale());

// "Unavailable", or "$" with every recorded digit and " USD".
QString recordedCost(const std::optional<TokenUsageDecimal>& cost);

} // namespace pierlane::TokenUsageFormat
