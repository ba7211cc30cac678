/*
 * Checks how displays and windows become the list of things a user can record, and how large the
 * video of a chosen one may be. The titles are built first, then equality and hashing, then the
 * whole list from a made-up desktop. The last table covers the step from a source's size to an
 * even-sided size within 3840 by 2160, or to no size at all.
 */
#include "recorder/capture/RecordingSource.h"

#include <QSet>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace pierlane;
using SourceKind = RecordingSource::Kind;

namespace pierlane {
// GoogleTest finds this through the argument's namespace, so it has to stay in pierlane beside the
// type; elsewhere a failed comparison would not print readable sources.
void PrintTo(const RecordingSource& source, std::ostream* out)
{
    *out << (source.kind.type == SourceKind::Type::display ? "display " : "window ") << source.kind.id << " \""
         << source.title.toStdString() << '"';
}
} // namespace pierlane

TEST(RecordingSource, TitlesNameTheDisplayOrTheWindowsApplication)
{
    // As the desktop names the display; by its number only when it has no
    // name.
    EXPECT_EQ(RecordingSource::displayTitle(356, QStringLiteral("HDMI-1"), 1920, 1080),
              QStringLiteral("HDMI-1 \u00B7 1920 \u00D7 1080"));
    EXPECT_EQ(RecordingSource::displayTitle(1, QString(), 1920, 1080), QStringLiteral("Display 1 \u00B7 1920 \u00D7 1080"));
    EXPECT_EQ(RecordingSource::windowTitle(QStringLiteral("XTerm"), QStringLiteral("make")),
              QStringLiteral("XTerm \u2014 make"));
    EXPECT_EQ(RecordingSource::windowTitle(QStringLiteral("XTerm"), QString()),
              QStringLiteral("XTerm \u2014 Untitled window"));
}

TEST(RecordingSource, EqualityAndHashCoverKindAndTitle)
{
    const RecordingSource a{SourceKind::window(5), QStringLiteral("A")};
    const RecordingSource retitled{SourceKind::window(5), QStringLiteral("B")};
    const RecordingSource display{SourceKind::display(5), QStringLiteral("A")};
    EXPECT_EQ(a, (RecordingSource{SourceKind::window(5), QStringLiteral("A")}));
    EXPECT_NE(a, retitled);
    EXPECT_NE(a, display);
    EXPECT_NE(SourceKind::window(5), SourceKind::display(5));
    EXPECT_EQ(qHash(a), qHash(RecordingSource{SourceKind::window(5), QStringLiteral("A")}));
    // Window 5 is given twice and collapses to one entry, while display 5 stays apart: the number
    // alone does not identify a source.
    const QSet<SourceKind> kinds{SourceKind::window(5), SourceKind::display(5), SourceKind::window(5)};
    EXPECT_EQ(kinds.size(), 2);
}

TEST(RecordingSource, ListsDisplaysThenOtherApplicationsWindowsInNumericOrder)
{
    const qint64 ownPid = 500;
    ScreenShareableContent content;
    // The second display has no name, so its title falls back to its number. Its odd size stays as
    // it is in the title; only the capture size is made even.
    content.displays = {{9, QRect(0, 0, 1920, 1080), QStringLiteral("eDP-1")}, {3, QRect(1920, 0, 1001, 601), {}}};
    const auto window = [](quint32 id, qint64 pid, const char* title, QRect frame = QRect(0, 0, 300, 200),
                           int layer = 0, bool onScreen = true) {
        return ScreenContentWindow{id, pid, QString::fromUtf8(title), QStringLiteral("Term"), frame, layer, onScreen};
    };
    // Windows 3 to 8 each break one rule: own process, no owner, a layer other than 0, a side of
    // one pixel (twice), not on screen. Window 11 shows that two by two is just large enough.
    content.windows = {
        window(1, 42, "Take 10"),
        window(2, 42, "Take 2"),
        window(3, ownPid, "our notch"),
        window(4, 0, "no owner"),
        window(5, 42, "a dock", QRect(0, 0, 300, 40), 1),
        window(6, 42, "one pixel wide", QRect(0, 0, 1, 200)),
        window(7, 42, "one pixel high", QRect(0, 0, 200, 1)),
        window(8, 42, "minimised", QRect(0, 0, 300, 200), 0, false),
        window(9, 42, ""),
        window(10, 43, "Take 2"),
        window(11, 42, "two by two", QRect(0, 0, 2, 2)),
    };
    // Displays keep the order they came in, 9 before 3. Windows are sorted by title with digits
    // read as numbers, so Take 2 comes before Take 10, and the two equal titles stay as 2, then
    // 10.
    const QList<RecordingSource> expected{
        {SourceKind::display(9), QStringLiteral("eDP-1 \u00B7 1920 \u00D7 1080")},
        {SourceKind::display(3), QStringLiteral("Display 3 \u00B7 1001 \u00D7 601")},
        {SourceKind::window(2), QStringLiteral("Term \u2014 Take 2")},
        {SourceKind::window(10), QStringLiteral("Term \u2014 Take 2")},
        {SourceKind::window(1), QStringLiteral("Term \u2014 Take 10")},
        {SourceKind::window(11), QStringLiteral("Term \u2014 two by two")},
        {SourceKind::window(9), QStringLiteral("Term \u2014 Untitled window")},
    };
    EXPECT_EQ(RecordingSource::list(content, ownPid), expected);
}

TEST(RecordingCaptureSize, FitsInside4KWithEvenSides)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    struct Case {
        double width;
        double height;
        std::optional<RecordingCaptureSize> size;
    };
    // Sizes are scaled down, never up, and each side is then cut to an even number of at least 2.
    // For 3841 x 2160 the factor is 3840/3841, the height becomes about 2159.4 and is cut to 2158.
    // For 65536 x 2 the height would shrink to about 0.1 and is raised to 2. Sides under 2, over
    // 65536 or not finite give no size.
    const Case cases[] = {
        {5120, 2880, RecordingCaptureSize{3840, 2160}},
        {3024, 1964, RecordingCaptureSize{3024, 1964}},
        {1001, 601, RecordingCaptureSize{1000, 600}},
        {1920, 1080, RecordingCaptureSize{1920, 1080}},
        {3840, 2160, RecordingCaptureSize{3840, 2160}},
        {3841, 2160, RecordingCaptureSize{3840, 2158}},
        {7680, 1000, RecordingCaptureSize{3840, 500}},
        {1000, 4320, RecordingCaptureSize{500, 2160}},
        {3, 3, RecordingCaptureSize{2, 2}},
        {2, 2, RecordingCaptureSize{2, 2}},
        {2.5, 65536, RecordingCaptureSize{2, 2160}},
        {65536, 65536, RecordingCaptureSize{2160, 2160}},
        {65536, 2, RecordingCaptureSize{3840, 2}},
        {1, 1, std::nullopt},
        {1.999, 100, std::nullopt},
        {100, 65536.5, std::nullopt},
        {65537, 100, std::nullopt},
        {-4, 100, std::nullopt},
        {nan, 100, std::nullopt},
        {100, infinity, std::nullopt},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(testing::Message() << test.width << " x " << test.height);
        EXPECT_EQ(RecordingCaptureSize::fitted(test.width, test.height), test.size);
    }
}
