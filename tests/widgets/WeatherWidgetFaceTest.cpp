/*
 * Checks the weather widget from its pure rules up to the live widget inside a frame. The static
 * functions of WeatherWidgetFace are run over tables of cases, and faces built from the same
 * metrics show what is drawn and announced. The later tests click the live widget and follow the
 * click through WeatherService to the face's text, the connect count and the hook that opens
 * settings. What a widget takes by reference is declared before it and so outlives it.
 */
#include "widgets/WeatherWidgetFace.h"
#include "platform/PermissionSettingsHandoff.h"

#include "dock/model/DockStore.h"
#include "dock/model/DockStoreTestFixture.h"
#include "platform/AppNotifications.h"
#include "platform/memory/MemoryLocationProvider.h"
#include "widgets/WeatherWidget.h"
#include "widgets/kit/SettingsPage.h"
#include "widgets/kit/WidgetStyle.h"
#include "widgets/WidgetView.h"
#include "widgets/live/WeatherService.h"
#include "widgets/AreaWidgetServices.h"

#include <QFontMetricsF>
#include <QIcon>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

using namespace pierlane;

namespace {

using WeatherShape = WeatherWidgetFace::Layout;

// How many pixels of the picture carry any ink.
int weatherInkedPixels(const QImage& image)
{
    // Any alpha above 0 counts, so the picture must start fully transparent, as weatherPicture
    // leaves it.
    int inked = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > 0)
                ++inked;
        }
    }
    return inked;
}

QImage weatherPicture(WeatherWidgetFace& face, const WidgetMetrics& metrics)
{
    face.resize(static_cast<int>(metrics.width), static_cast<int>(metrics.height));
    QImage image(face.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // DrawChildren alone leaves out DrawWindowBackground, which render includes by default. With
    // it the window's background could fill the picture and be counted as ink.
    face.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Keeps Adwaita as the fallback icon theme while the object lives and then restores the earlier
// name for later tests. It must be a named variable: a temporary would undo the change at once.
struct WeatherIconTheme {
    WeatherIconTheme() : previous(QIcon::fallbackThemeName()) { QIcon::setFallbackThemeName(QStringLiteral("Adwaita")); }
    ~WeatherIconTheme() { QIcon::setFallbackThemeName(previous); }
    QString previous;
};

class WeatherWidgetViewTest : public testsupport::DockStoreFixture {};

} // namespace

// The rows pin each limit from both sides. Roomy needs a width of 166 and a height of 58: 166 x 58
// is roomy, 165 x 58 and 166 x 57 are not. A face that isn't roomy reads at 25 from a height of 70
// and at 18 below it, and gets the condition line only from 125 x 48. The sample note needs a
// roomy sample face at least 76 high, so 166 x 75 goes without.
TEST(WeatherWidgetFaceTest, LayoutFollowsTheThresholds)
{
    struct Case {
        double width;
        double height;
        bool sample;
        bool roomy;
        double readingSize;
        bool conditionLine;
        bool sampleNoteLine;
    };
    const std::vector<Case> cases{
        {166, 58, false, true, 28, true, false},
        {165, 58, false, false, 18, true, false},
        {166, 57, false, false, 18, true, false},
        {240, 90, true, true, 28, true, true},
        {240, 90, false, true, 28, true, false},
        {166, 76, true, true, 28, true, true},
        {165, 76, true, false, 25, true, false},
        {166, 75, true, true, 28, true, false},
        {100, 69, false, false, 18, false, false},
        {100, 70, false, false, 25, false, false},
        {125, 48, false, false, 18, true, false},
        {124, 48, false, false, 18, false, false},
        {125, 47, false, false, 18, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << (c.sample ? " sample" : ""));
        // WidgetMetrics takes the height first, the other way round from the table. A swap would
        // still compile and show only as wrong results.
        const WeatherShape shape = WeatherWidgetFace::layout(WidgetMetrics{c.height, c.width}, c.sample);
        EXPECT_EQ(shape.roomy, c.roomy);
        EXPECT_EQ(shape.readingSize, c.readingSize);
        EXPECT_EQ(shape.conditionLine, c.conditionLine);
        EXPECT_EQ(shape.sampleNoteLine, c.sampleNoteLine);
        EXPECT_EQ(shape.markFrame, c.roomy ? QSizeF(44, 44) : QSizeF(25, 28));
        EXPECT_EQ(shape.markFontSize, c.roomy ? 30 : 23);
        EXPECT_EQ(shape.spacing, c.roomy ? 12 : 7);
        EXPECT_EQ(shape.columnSpacing, c.roomy ? 4 : 3);
    }
}

// Halves move away from zero on both sides: 21.5 gives 22 and -12.5 gives -13. A value that rounds
// to zero from below loses its sign, so -0.4 reads 0° and not -0°.
TEST(WeatherWidgetFaceTest, TheReadingRoundsHalvesAwayFromZero)
{
    struct Case {
        std::optional<double> temperature;
        const char* reading;
    };
    // A missing value and NaN both read as a dash. 1e300 is far beyond any integer type, so the
    // reading is held at 1000000.
    const std::vector<Case> cases{
        {21.5, "22°"}, {-0.5, "-1°"}, {-0.4, "0°"}, {0.4, "0°"}, {24, "24°"}, {-12.5, "-13°"},
        {std::nullopt, "—°"}, {std::numeric_limits<double>::quiet_NaN(), "—°"}, {1e300, "1000000°"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WeatherWidgetFace::reading(c.temperature), QString::fromUtf8(c.reading));
}

// Without a temperature the given symbol is ignored: the mark becomes the plain cloud and both
// colours turn neutral, even for a sun. With one, the symbol is drawn as given and picks the
// colours. The bolt with rain has an orange sky, not the cyan of plain rain, so the bolt outweighs
// the rain.
TEST(WeatherWidgetFaceTest, TheMarkAndItsColoursFollowTheTemperatureAndSymbol)
{
    struct Case {
        std::optional<double> temperature;
        const char* symbol;
        const char* drawn;
        QColor lead;
        QColor sky;
    };
    const bool dark = true;
    const std::vector<Case> cases{
        {20, "sun.max.fill", "sun.max.fill", WidgetStyle::orange(), WidgetStyle::orange()},
        {20, "cloud.rain.fill", "cloud.rain.fill", WidgetStyle::primary(dark), WidgetStyle::cyan()},
        {20, "cloud.bolt.rain.fill", "cloud.bolt.rain.fill", WidgetStyle::primary(dark), WidgetStyle::orange()},
        {20, "moon.stars.fill", "moon.stars.fill", WidgetStyle::cyan(), WidgetStyle::cyan()},
        {std::nullopt, "sun.max.fill", "cloud", WidgetStyle::primary(dark), WidgetStyle::secondary(dark)},
    };
    for (const Case& c : cases) {
        const QString symbol = QString::fromLatin1(c.symbol);
        SCOPED_TRACE(c.symbol);
        EXPECT_EQ(WeatherWidgetFace::markSymbol(c.temperature, symbol), QString::fromLatin1(c.drawn));
        EXPECT_EQ(WeatherWidgetFace::leadColor(c.temperature, symbol, dark), c.lead);
        EXPECT_EQ(WeatherWidgetFace::skyColor(c.temperature, symbol, dark), c.sky);
    }
}

// With a temperature the label is the rounded reading, the condition and, for a sample, a closing
// note. Without one it is the condition alone, even though the third call passes the sample flag
// as true.
TEST(WeatherWidgetFaceTest, TheAccessibilityLabelAlwaysHoldsTheCondition)
{
    EXPECT_EQ(WeatherWidgetFace::accessibilityLabel(24, QStringLiteral("Partly cloudy"), true),
              QStringLiteral("24°, Partly cloudy, sample weather"));
    EXPECT_EQ(WeatherWidgetFace::accessibilityLabel(21.4, QStringLiteral("Rain"), false), QStringLiteral("21°, Rain"));
    EXPECT_EQ(WeatherWidgetFace::accessibilityLabel(std::nullopt, QStringLiteral("Connect Weather"), true),
              QStringLiteral("Connect Weather"));

    // A face too small for the condition line still names it.
    WeatherWidgetFace face(3, QStringLiteral("Fog"), QStringLiteral("cloud.fog.fill"), WidgetMetrics{40, 100}, false);
    EXPECT_FALSE(WeatherWidgetFace::layout(face.metrics(), false).conditionLine);
    EXPECT_EQ(face.accessibleName(), QStringLiteral("3°, Fog"));
    // New values must renew the accessible name too, or a screen reader would go on saying 3°,
    // Fog.
    face.setValues(std::nullopt, QStringLiteral("Weather unavailable"), QStringLiteral("cloud.fog.fill"));
    EXPECT_EQ(face.accessibleName(), QStringLiteral("Weather unavailable"));
}

TEST(WeatherWidgetFaceTest, ReducedMotionShowsChangesAtOnce)
{
    for (bool reduceMotion : {false, true}) {
        SCOPED_TRACE(reduceMotion);
        WeatherWidgetFace face(std::nullopt, QStringLiteral("Connect Weather"), QStringLiteral("cloud.sun.fill"),
                               WidgetMetrics{90, 240}, false);
        WidgetEnvironment environment;
        environment.reduceMotion = reduceMotion;
        // The environment goes in before the change, since setValues is where a transition starts
        // or is left out.
        face.setEnvironment(environment);
        face.setValues(18, QStringLiteral("Clear"), QStringLiteral("sun.max.fill"));
        EXPECT_EQ(face.isTransitionRunning(), !reduceMotion);
        EXPECT_EQ(face.temperature(), 18);
    }
}

TEST(WeatherWidgetFaceTest, CompactAndFullFacesDrawTheirLines)
{
    const WeatherIconTheme theme;
    for (const WidgetMetrics& metrics : {WidgetMetrics{54, 100}, WidgetMetrics{90, 240}}) {
        SCOPED_TRACE(testing::Message() << metrics.width << " x " << metrics.height);
        // The sample has the same temperature, condition and symbol as the plain face, so only the
        // note sets their pictures apart.
        WeatherWidget sample(metrics);
        WeatherWidgetFace plain(24, QStringLiteral("Partly cloudy"), QStringLiteral("cloud.sun.fill"), metrics, false);
        WeatherWidgetFace empty(std::nullopt, QString(), QStringLiteral("cloud.sun.fill"), metrics, false);
        const QImage samplePicture = weatherPicture(sample, metrics);
        const QImage plainPicture = weatherPicture(plain, metrics);
        EXPECT_GT(weatherInkedPixels(plainPicture), 0);
        const bool full = metrics.width >= 166;
        // Only the full sample face has room for the note.
        EXPECT_EQ(samplePicture != plainPicture, full);
        if (full) {
            EXPECT_GT(weatherInkedPixels(samplePicture), weatherInkedPixels(plainPicture));
            // The condition line draws in the full face.
            EXPECT_GT(weatherInkedPixels(plainPicture), weatherInkedPixels(weatherPicture(empty, metrics)));
        }
    }
}

TEST(WeatherWidgetFaceTest, TheRoomyFaceHoldsItsConditionLineWhole)
{
    // The smallest roomy face, as the dock gives it (eight points in from
    // each side) and at its full width: the reading and the condition line
    // lie inside the face, one under the other, and the condition is drawn
    // whole.
    const WidgetMetrics metrics{58, 166};
    // The shape comes from the full width of 166 and serves both sizes below. At 150 the face is
    // narrower than the roomy limit, yet it stays roomy, because place takes the shape as given.
    const WeatherShape shape = WeatherWidgetFace::layout(metrics, false);
    ASSERT_TRUE(shape.roomy);
    ASSERT_TRUE(shape.conditionLine);
    WeatherWidgetFace face(24, QStringLiteral("Partly cloudy"), QStringLiteral("cloud.sun.fill"), metrics, false);
    for (const QSizeF size : {QSizeF(150, 58), QSizeF(166, 58)}) {
        for (const char* condition : {"Partly cloudy", "Connect Weather", "Weather \u00B7 offline"}) {
            SCOPED_TRACE(testing::Message() << size.width() << " " << condition);
            const QString text = QString::fromUtf8(condition);
            const WeatherWidgetFace::Placement where =
                WeatherWidgetFace::place(shape, size, face.font(), QStringLiteral("24\u00B0"), text);
            const QRectF inside(QPointF(0, 0), size);
            // A rectangle that touches the edge still counts as contained, but an empty one
            // doesn't, so a line squeezed to nothing fails.
            EXPECT_TRUE(inside.contains(where.reading)) << where.reading.top() << " " << where.reading.bottom();
            EXPECT_TRUE(inside.contains(where.condition)) << where.condition.top() << " " << where.condition.bottom();
            EXPECT_GE(where.condition.top(), where.reading.bottom());
            EXPECT_EQ(where.conditionText, text);
            EXPECT_LE(QFontMetricsF(where.conditionFont).horizontalAdvance(text), where.condition.width());
            // The reading keeps its size: 28 points.
            EXPECT_EQ(where.readingFont.pixelSize(), 28);
            EXPECT_EQ(where.conditionFont.pixelSize(), 10);
            EXPECT_EQ(where.mark.size(), QSizeF(44, 44));
        }
    }
}

TEST(WeatherWidgetFaceTest, TheSampleWidgetShowsTheFixedWeather)
{
    WeatherWidget sample(WidgetMetrics{90, 240});
    EXPECT_EQ(sample.temperature(), 24);
    EXPECT_EQ(sample.condition(), QStringLiteral("Partly cloudy"));
    EXPECT_EQ(sample.symbol(), QStringLiteral("cloud.sun.fill"));
    EXPECT_TRUE(sample.isSample());
    EXPECT_EQ(sample.accessibleName(), QStringLiteral("24°, Partly cloudy, sample weather"));
}

// Each click goes to the service, whose answer reaches both the face and the accessible name. The
// checks follow the click directly, so the answer has to arrive within the call.
TEST(WeatherWidgetFaceTest, TheLiveWidgetFollowsTheServiceAndConnectsOnEveryClick)
{
    AppNotifications notifications;
    PermissionSettingsHandoff handoff;
    WeatherService service(handoff, notifications); // no location: every connect says where to set one
    LiveWeatherWidget live(service, WidgetMetrics{90, 240});
    live.resize(240, 90);
    EXPECT_EQ(live.toolTip(),
              QStringLiteral("Weather by Open-Meteo. Connect shares approximate coordinates to retrieve a forecast."));
    EXPECT_EQ(live.accessibleName(), QStringLiteral("Connect Weather"));
    EXPECT_FALSE(live.face()->isSample());

    QTest::mouseClick(&live, Qt::LeftButton, {}, QPoint(30, 45));
    EXPECT_EQ(service.connectCount(), 1);
    EXPECT_EQ(live.face()->condition(), WeatherService::locationMissingCondition);
    EXPECT_EQ(live.accessibleName(), WeatherService::locationMissingCondition);
    // Another spot, and after a connect that found no location: neither the place nor the earlier
    // failure keeps the click from the service.
    QTest::mouseClick(&live, Qt::LeftButton, {}, QPoint(200, 20));
    EXPECT_EQ(service.connectCount(), 2);
}

// With no location to be had, the desktop has no location settings to send
// the user to: the click opens the settings page that holds the location.
TEST(WeatherWidgetFaceTest, AClickWithoutALocationOpensTheSettingsWhereOneIsSet)
{
    struct Case {
        const char* name;
        LocationProvider::Authorization authorization;
        int opened;
    };
    // Denied and restricted are refusals, and each opens settings once. Undetermined is not a
    // refusal yet, so it opens nothing, like granted.
    const std::vector<Case> cases{
        {"denied", LocationProvider::Authorization::denied, 1},
        {"restricted", LocationProvider::Authorization::restricted, 1},
        {"granted", LocationProvider::Authorization::granted, 0},
        {"undetermined", LocationProvider::Authorization::undetermined, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppNotifications notifications;
        PermissionSettingsHandoff handoff;
        auto location = std::make_shared<MemoryLocationProvider>(c.authorization);
        WeatherService service(handoff, notifications, location);
        int opened = 0;
        LiveWeatherWidget live(service, WidgetMetrics{90, 240}, [&] { ++opened; });
        live.resize(240, 90);
        QTest::mouseClick(&live, Qt::LeftButton, {}, QPoint(30, 45));
        // The service is asked in all four cases: opening settings comes on top of the connect,
        // not in place of it.
        EXPECT_EQ(service.connectCount(), 1);
        EXPECT_EQ(opened, c.opened);
    }
}

TEST_F(WeatherWidgetViewTest, TheFrameBuildsTheSampleFaceInAPreviewAndTheLiveOneOtherwise)
{
    // The sample face reads no service: it is drawn without one.
    auto preview = makeStore(true);
    WidgetView previewView(*preview, withSessionServices(*preview, WidgetServices()), DockWidget::create(WidgetKind::weather), 240, 88.0);
    // qobject_cast gives null for another class, so the check that follows proves which face was
    // built and guards the call after it.
    auto* sample = qobject_cast<WeatherWidget*>(previewView.faceView());
    ASSERT_NE(sample, nullptr);
    EXPECT_TRUE(sample->isSample());

    auto store = makeStore();
    DockLiveServices services(*store);
    WidgetView liveView(*store, withSessionServices(*store, withLiveServices(services)), DockWidget::create(WidgetKind::weather), 240,
                        88.0);
    auto* live = qobject_cast<LiveWeatherWidget*>(liveView.faceView());
    ASSERT_NE(live, nullptr);
    EXPECT_EQ(live->face()->condition(), services.weather()->condition());

    // The store's weather has no location here: a click asks for the
    // Permissions page, where the "Local weather" row is.
    std::vector<SettingsPage> shown;
    // Set after the view was built, so the click has to reach the hook through the store at the
    // moment it happens.
    store->showSettings = [&](SettingsPage page) { shown.push_back(page); };
    live->resize(240, 88);
    QTest::mouseClick(live, Qt::LeftButton, {}, QPoint(30, 44));
    EXPECT_EQ(shown, std::vector<SettingsPage>{SettingsPage::permissions});
}
