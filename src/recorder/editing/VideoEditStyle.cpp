/*
 * Ties each style to its text and lists the styles in a fixed order.
 */
#include "recorder/editing/VideoEditStyle.h"

namespace pierlane {

QString rawValue(VideoEditStyle style)
{
    switch (style) {
    case VideoEditStyle::original: return QStringLiteral("Original");
    case VideoEditStyle::graphite: return QStringLiteral("Graphite frame");
    }
    // Reached only by a value outside the enum. A new style needs a case above and an entry in
    // allCases.
    return {};
}

template <> std::optional<VideoEditStyle> fromRawValue<VideoEditStyle>(const QString& raw)
{
    return caseWithRawValue<VideoEditStyle>(raw);
}

template <> const std::vector<VideoEditStyle>& allCases<VideoEditStyle>()
{
    static const std::vector<VideoEditStyle> cases{VideoEditStyle::original, VideoEditStyle::graphite};
    return cases;
}

} // namespace pierlane
