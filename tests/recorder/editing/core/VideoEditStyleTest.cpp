// The editor's look of the output keeps exactly its two stored names and
// its order of cases.

#include "recorder/editing/VideoEditStyle.h"

#include <QString>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace pierlane;

TEST(VideoEditStyle, RawValues)
{
    EXPECT_EQ(rawValue(VideoEditStyle::original), QStringLiteral("Original"));
    EXPECT_EQ(rawValue(VideoEditStyle::graphite), QStringLiteral("Graphite frame"));
    EXPECT_EQ(fromRawValue<VideoEditStyle>(QStringLiteral("Graphite frame")), VideoEditStyle::graphite);
    // Matching is exact. Neither the enumerator's own spelling nor the first word of the stored
    // name is accepted, and the answer is then nullopt instead of a default style.
    EXPECT_EQ(fromRawValue<VideoEditStyle>(QStringLiteral("graphite")), std::nullopt);
    EXPECT_EQ(fromRawValue<VideoEditStyle>(QStringLiteral("Graphite")), std::nullopt);
    EXPECT_EQ(fromRawValue<VideoEditStyle>(QStringLiteral("Original")), VideoEditStyle::original);
    EXPECT_EQ(fromRawValue<VideoEditStyle>(QString()), std::nullopt);
    // Vectors compare element by element, so this fixes the order of the cases as well as which
    // there are.
    EXPECT_EQ(allCases<VideoEditStyle>(), (std::vector<VideoEditStyle>{VideoEditStyle::original, VideoEditStyle::graphite}));
    EXPECT_EQ(allCases<VideoEditStyle>().size(), 2u);
}
