// The focus and clock faces and the battery cell drawing: their layout
// thresholds, texts, hands and the focus face's actions on a real store.
#include "widgets/kit/BatteryChargeFill.h"
#include "widgets/ClockWidget.h"
#include "widgets/FocusWidget.h"

#include "dock/model/DockStore.h"
#include "dock/model/DockStoreTestFixture.h"
#include "widgets/AreaWidgetServices.h"
#include "support/TestEnvironment.h"
#include "widgets/kit/CircularControl.h"
#include "widgets/kit/SymbolCatalog.h"
#include "widgets/WidgetSampleData.h"
#include "widgets/kit/WidgetStyle.h"
#include "widgets/WidgetView.h"
#include "widgets/live/views/FocusDetails.h"
#include "widgets/live/FocusService.h"

#include <QBackingStore>
#include <QLinearGradient>
#include <QCheckBox>
#include <QGraphicsOpacityEffect>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QRegion>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

constexpr double liveFacePi = std::numbers::pi;

QDateTime liveFaceLocal(int hour, int minute, int second)
{
    return QDateTime(QDate(2026, 9, 26), QTime(hour, minute, second), Qt::LocalTime);
}

class FocusWidgetTest : public DockStoreFixture {
protected:
    std::unique_ptr<DockStore> store;
    std::unique_ptr<DockLiveServices> live;
    void SetUp() override
    {
        store = makeStore();
        live = std::make_unique<DockLiveServices>(*store);
    }
};

} // namespace

TEST(ClockWidget, LayoutThresholds)
{
    struct Case {
        double width;
        double height;
        ClockWidget::Layout expected;
    };
    const Case cases[] = {
        {131, 60, {19, 0, true, false}},  {132, 60, {22, 28, true, true}},  {132, 47, {22, 28, false, true}},
        {132, 48, {22, 28, true, true}},  {132, 69, {22, 28, true, true}},  {132, 70, {22, 36, true, true}},
        {131, 69, {19, 0, true, false}},  {131, 70, {26, 0, true, false}},  {100, 47, {19, 0, false, false}},
    };
    for (const Case& c : cases) {
        const ClockWidget::Layout layout = ClockWidget::layout(c.width, c.height);
        EXPECT_EQ(layout, c.expected) << c.width << " x " << c.height << ": size " << layout.timeSize << " dial "
                                      << layout.dialSide << " date " << layout.dateLine;
    }
}

TEST(ClockWidget, TimeTextHasTwoDigitHoursAndNoDayPeriod)
{
    struct Case {
        const char* locale;
        QDateTime date;
        QString expected;
    };
    const Case cases[] = {
        {"en_US", liveFaceLocal(9, 41, 0), QStringLiteral("09:41")},
        {"en_US", liveFaceLocal(21, 41, 0), QStringLiteral("09:41")},
        {"en_US", liveFaceLocal(0, 5, 0), QStringLiteral("12:05")},
        {"en_US", liveFaceLocal(12, 0, 0), QStringLiteral("12:00")},
        {"de_DE", liveFaceLocal(9, 41, 0), QStringLiteral("09:41")},
        {"de_DE", liveFaceLocal(21, 41, 0), QStringLiteral("21:41")},
        {"en_GB", liveFaceLocal(0, 5, 0), QStringLiteral("00:05")},
        // The C locale's short form has seconds; the clock never shows them.
        {"C", liveFaceLocal(9, 41, 27), QStringLiteral("09:41")},
        {"C", liveFaceLocal(21, 41, 59), QStringLiteral("21:41")},
        {"de_DE", liveFaceLocal(7, 3, 45), QStringLiteral("07:03")},
        {"fr_CA", liveFaceLocal(7, 3, 45), QStringLiteral("07 h 03")},
    };
    for (const Case& c : cases) {
        const QString text = ClockWidget::timeText(c.date, QLocale(QString::fromLatin1(c.locale)));
        EXPECT_EQ(text, c.expected) << c.locale << " " << c.date.toString().toStdString();
    }
}

TEST(ClockWidget, TheSpokenTimeHasNoSeconds)
{
    const QDateTime date = liveFaceLocal(21, 41, 27);
    EXPECT_EQ(ClockWidget::accessibilityText(date, QLocale::c()), QStringLiteral("Saturday, 26 September 2026, 21:41"));
    EXPECT_EQ(ClockWidget::accessibilityText(date, QLocale(QStringLiteral("de_DE"))),
              QStringLiteral("Samstag, 26. September 2026, 21:41"));
}

TEST(ClockWidget, DateLineAddsTheMonthFrom105)
{
    const QLocale english(QStringLiteral("en_US"));
    const QDateTime date = liveFaceLocal(10, 0, 0);
    EXPECT_EQ(ClockWidget::dateText(date, 104, english), QStringLiteral("Sat 26"));
    EXPECT_EQ(ClockWidget::dateText(date, 105, english), QStringLiteral("Sat, Sep 26"));
    // Each in the locale's own order and punctuation.
    const QLocale german(QStringLiteral("de_DE"));
    EXPECT_EQ(ClockWidget::dateText(date, 104, german), QStringLiteral("Sa. 26."));
    EXPECT_EQ(ClockWidget::dateText(date, 105, german), QStringLiteral("Sa., 26. Sept."));
}

TEST(ClockWidget, HandsTable)
{
    struct Case {
        int hour, minute, second;
        double hourAngle, minuteAngle, secondAngle;
    };
    const Case cases[] = {
        {3, 30, 0, 3.5 * liveFacePi / 6, liveFacePi, 0},
        {12, 59, 59, (59.0 / 60) * liveFacePi / 6, 59 * liveFacePi / 30, 59 * liveFacePi / 30},
        {0, 0, 0, 0, 0, 0},
        {12, 0, 15, 0, 0, liveFacePi / 2},
        {18, 0, 0, liveFacePi, 0, 0},
    };
    for (const Case& c : cases) {
        const ClockWidget::Hands hands = ClockWidget::hands(liveFaceLocal(c.hour, c.minute, c.second));
        EXPECT_NEAR(hands.hour, c.hourAngle, 1e-12) << c.hour << ":" << c.minute;
        EXPECT_NEAR(hands.minute, c.minuteAngle, 1e-12) << c.hour << ":" << c.minute;
        EXPECT_NEAR(hands.second, c.secondAngle, 1e-12) << c.hour << ":" << c.minute;
    }
    // Angle 0 points up, a quarter turn to the right (y grows downwards).
    const QPointF centre(20, 20);
    const QPointF up = ClockWidget::dialPoint(centre, 10, 0);
    const QPointF right = ClockWidget::dialPoint(centre, 10, liveFacePi / 2);
    EXPECT_NEAR(up.x(), 20, 1e-9);
    EXPECT_NEAR(up.y(), 10, 1e-9);
    EXPECT_NEAR(right.x(), 30, 1e-9);
    EXPECT_NEAR(right.y(), 20, 1e-9);
}

TEST(ClockWidget, TimelineAlignsToTheMinute)
{
    const QDateTime now = QDateTime(QDate(2026, 9, 26), QTime(10, 0, 12, 300), Qt::UTC);
    EXPECT_EQ(ClockWidget::minuteStart(now), QDateTime(QDate(2026, 9, 26), QTime(10, 0), Qt::UTC));
    EXPECT_EQ(ClockWidget::nextTick(now, 1), QDateTime(QDate(2026, 9, 26), QTime(10, 0, 13), Qt::UTC));
    EXPECT_EQ(ClockWidget::nextTick(now, 60), QDateTime(QDate(2026, 9, 26), QTime(10, 1), Qt::UTC));
    const QDateTime onTheMinute(QDate(2026, 9, 26), QTime(10, 1), Qt::UTC);
    EXPECT_EQ(ClockWidget::nextTick(onTheMinute, 60), onTheMinute);
}

TEST(ClockWidget, TicksOnlyLiveAndShowsTheSampleInSnapshots)
{
    const QDateTime fixed = QDateTime(QDate(2026, 9, 26), QTime(8, 15, 30, 500), Qt::UTC);
    ClockWidget clock(140, 60);
    clock.setClock([fixed] { return fixed; });
    clock.resize(140, 60);
    clock.show();
    EXPECT_TRUE(clock.ticking());
    EXPECT_EQ(clock.scheduledTick(), QDateTime(QDate(2026, 9, 26), QTime(8, 15, 31), Qt::UTC));

    WidgetEnvironment still;
    still.reduceMotion = true;
    clock.setEnvironment(still);
    EXPECT_EQ(clock.scheduledTick(), QDateTime(QDate(2026, 9, 26), QTime(8, 16), Qt::UTC));

    still.widgetLive = false;
    clock.setEnvironment(still);
    EXPECT_FALSE(clock.ticking());
    EXPECT_EQ(clock.shownDate(), fixed);

    still.widgetSnapshot = true;
    clock.setEnvironment(still);
    EXPECT_FALSE(clock.ticking());
    EXPECT_EQ(clock.shownDate(), WidgetSampleData::date());
    EXPECT_FALSE(clock.accessibleName().isEmpty());
    clock.hide();
    EXPECT_FALSE(clock.ticking());
}

TEST(ClockWidget, OnlyAFaceWithASecondsHandTicksEverySecond)
{
    // The dock's default clock (90 wide) shows hours and minutes only: at
    // rest it must wake once a minute, on the minute, not every second.
    const QDateTime fixed = QDateTime(QDate(2026, 9, 26), QTime(8, 15, 30, 500), Qt::UTC);
    const QDateTime nextSecond(QDate(2026, 9, 26), QTime(8, 15, 31), Qt::UTC);
    const QDateTime nextMinute(QDate(2026, 9, 26), QTime(8, 16), Qt::UTC);
    struct Case {
        double width;
        double height;
        bool reduceMotion;
        bool secondsHand;
        QDateTime next;
    };
    const Case cases[] = {
        {90, 60, false, false, nextMinute},
        {80, 48, false, false, nextMinute},
        {131, 60, false, false, nextMinute},
        {132, 60, false, true, nextSecond},
        {200, 80, false, true, nextSecond},
        {200, 80, true, false, nextMinute},
    };
    for (const Case& c : cases) {
        ClockWidget clock(c.width, c.height);
        clock.setClock([fixed] { return fixed; });
        WidgetEnvironment environment;
        environment.reduceMotion = c.reduceMotion;
        clock.setEnvironment(environment);
        clock.resize(int(c.width), int(c.height));
        clock.show();
        EXPECT_EQ(clock.showsSecondsHand(), c.secondsHand) << c.width << "x" << c.height;
        EXPECT_TRUE(clock.ticking()) << c.width << "x" << c.height;
        EXPECT_EQ(clock.scheduledTick(), c.next) << c.width << "x" << c.height << " reduce motion " << c.reduceMotion;
    }
}

namespace {

// Records the bounding rectangle of each paint event a widget gets.
class ClockPaintRecorder : public QObject {
public:
    std::vector<QRect> painted;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted.push_back(static_cast<QPaintEvent*>(event)->region().boundingRect());
        return false;
    }
};

} // namespace

TEST(ClockWidget, WithinAMinuteATickRedrawsOnlyWhereTheSecondsHandWasAndGoes)
{
    // The dock's clock: 179.5 x 52 points, a 28-point dial at the leading
    // edge, centred in the height.
    QDateTime now = QDateTime(QDate(2026, 9, 26), QTime(8, 15, 30, 900), Qt::UTC);
    ClockWidget clock(179.5, 52);
    clock.setClock([&now] { return now; });
    clock.resize(180, 52);
    clock.show();
    EXPECT_EQ(clock.dialSquare(), QRectF(0, 12, 28, 28));
    EXPECT_EQ(clock.dialUpdateRect(), QRect(0, 11, 29, 30));
    ClockPaintRecorder recorder;
    clock.installEventFilter(&recorder);
    QCoreApplication::processEvents();
    recorder.painted.clear();

    const int rendersBefore = clock.faceRenders();
    now = QDateTime(QDate(2026, 9, 26), QTime(8, 15, 31), Qt::UTC);
    ASSERT_TRUE(waitUntil([&] { return clock.shownDate() == now && !recorder.painted.empty(); }));
    // The dial's centre is (14, 26), its radius 13, the seconds hand 0.77 of
    // it (10.01) with a 0.8 stroke. At :30 it points straight down to
    // (14, 36.01); at :31, 6 degrees further, to (12.95, 35.96). Their bounds
    // with half the stroke and a pixel of antialiasing, x 11.55-15.4 and
    // y 24.6-37.41, on whole pixels:
    EXPECT_EQ(recorder.painted.back(), QRect(11, 24, 5, 14));
    EXPECT_EQ(clock.secondsHandUpdateRect(30, 31), QRect(11, 24, 5, 14));
    // The disc and the digits are the kept picture of the minute: only the
    // hands are drawn anew.
    EXPECT_EQ(clock.faceRenders(), rendersBefore);

    // A new minute changes the digits: the whole face.
    recorder.painted.clear();
    now = QDateTime(QDate(2026, 9, 26), QTime(8, 16), Qt::UTC);
    ASSERT_TRUE(waitUntil([&] { return clock.shownDate() == now && !recorder.painted.empty(); }));
    EXPECT_EQ(recorder.painted.back(), QRect(0, 0, 180, 52));
    EXPECT_EQ(clock.faceRenders(), rendersBefore + 1);
    // The disc and marks stay as they were drawn first.
    EXPECT_EQ(clock.dialRenders(), 1);
    clock.removeEventFilter(&recorder);
}

TEST(ClockWidget, EverySecondRedrawnOnlyWhereTheHandMovesLooksLikeTheWholeFaceDrawn)
{
    // The face kept on screen gets, each second, only the region of its
    // paint event drawn again (cleared first, as a translucent window's
    // store is); that must be the picture of the whole face drawn at that
    // moment, for every second of a minute, in both appearances, the hand
    // crossing the hour and minute hands on the way.
    for (const bool dark : {false, true}) {
        // Each moment is a millisecond before the next second, so the next
        // tick is due at once.
        QDateTime now = QDateTime(QDate(2026, 9, 26), QTime(10, 8, 0, 999), Qt::UTC);
        ClockWidget clock(179.5, 52);
        clock.setClock([&now] { return now; });
        WidgetEnvironment environment;
        environment.darkAppearance = dark;
        clock.setEnvironment(environment);
        clock.resize(180, 52);
        clock.show();
        QCoreApplication::processEvents();
        QImage kept(clock.size(), QImage::Format_ARGB32_Premultiplied);
        kept.fill(Qt::transparent);
        clock.render(&kept);
        ClockPaintRecorder recorder;
        clock.installEventFilter(&recorder);
        for (int second = 1; second < 60; ++second) {
            recorder.painted.clear();
            now = QDateTime(QDate(2026, 9, 26), QTime(10, 8, second, 999), Qt::UTC);
            ASSERT_TRUE(waitUntil([&] { return clock.shownDate() == now && !recorder.painted.empty(); }))
                << second;
            QRect region;
            for (const QRect& painted : recorder.painted)
                region |= painted;
            ASSERT_LT(region.width() * region.height(), 180 * 52) << second;
            {
                QPainter clear(&kept);
                clear.setCompositionMode(QPainter::CompositionMode_Source);
                clear.fillRect(region, Qt::transparent);
            }
            clock.render(&kept, region.topLeft(), QRegion(region));
            QImage whole(clock.size(), QImage::Format_ARGB32_Premultiplied);
            whole.fill(Qt::transparent);
            clock.render(&whole);
            int differing = 0;
            for (int y = 0; y < whole.height(); ++y)
                for (int x = 0; x < whole.width(); ++x)
                    differing += kept.pixel(x, y) != whole.pixel(x, y);
            EXPECT_EQ(differing, 0) << "dark " << dark << " second " << second;
        }
        clock.removeEventFilter(&recorder);
    }
}

namespace {

// A window with something of its own under the clock, as the dock's
// surface is: a rounded plate and a disc in translucent colours over an
// opaque ground (the offscreen store is not cleared before a paint). Plain
// colours: a gradient's pixels shift a little with where a repaint starts.
class ClockBackdrop : public QWidget {
public:
    QColor plate = QColor(20, 60, 140, 200);
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(34, 34, 38));
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(plate);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 17, 17);
        painter.setBrush(QColor(200, 90, 30, 120));
        painter.drawEllipse(QPointF(52.3, 44.6), 9.7, 7.2);
    }
};

class ClockVeil : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(255, 255, 255, 90));
    }
};

struct ClockInWindow {
    ClockBackdrop window;
    ClockWidget* clock = nullptr;
    ClockVeil* veil = nullptr;
    ClockInWindow(const std::function<QDateTime()>& time, bool dark, bool inPlace, double height)
    {
        window.resize(260, 100);
        clock = new ClockWidget(179.5, height, &window);
        clock->setClock(time);
        WidgetEnvironment environment;
        environment.darkAppearance = dark;
        clock->setEnvironment(environment);
        clock->setDrawsTicksInPlace(inPlace);
        clock->setGeometry(37, 19, 180, int(std::ceil(height)));
        // Over the dial's lower right, where the hand passes from :10 to :25.
        veil = new ClockVeil(&window);
        veil->setGeometry(51, 40, 12, 10);
        veil->hide();
        window.show();
    }
    QImage stored() const { return static_cast<QImage*>(window.backingStore()->paintDevice())->copy(); }
};

} // namespace

TEST(ClockWidget, ATickDrawnInPlaceLeavesTheWindowAsAWholeRepaintDoes)
{
    // A face that draws its ticks straight into the window's store, from the
    // picture it kept of what lay under the seconds hand, must leave there
    // exactly what a repaint of the whole window draws, every second of a
    // minute, also when what lies beneath changes, the face moves, or a
    // widget is laid over the dial meanwhile (those ticks repaint).
    // The veil over the dial comes with an opacity: 1 (drawn as it is), 0.5
    // (through an effect) or 0 (an effect that leaves nothing to draw), or
    // cut by a mask to its corner away from the dial's centre, where the
    // hand passes only around :20.
    enum class Change { none, beneath, moved, veiled, halfVeiled, veilFadedOut, maskedVeil };
    struct Case {
        Change change;
        bool dark;
        double height; // 52: a 28-point dial on whole points; 75: a 36-point one half a point down
    };
    const Case cases[] = {
        {Change::none, false, 52}, {Change::none, true, 52},    {Change::none, false, 75},
        {Change::beneath, false, 52}, {Change::moved, true, 52}, {Change::moved, false, 75},
        {Change::veiled, false, 52}, {Change::halfVeiled, true, 52}, {Change::veilFadedOut, false, 52},
        {Change::maskedVeil, false, 52},
    };
    for (const Case& c : cases) {
        QDateTime now = QDateTime(QDate(2026, 9, 26), QTime(10, 8, 0, 999), Qt::UTC);
        const auto time = [&now] { return now; };
        ClockInWindow drawn(time, c.dark, true, c.height);
        ClockInWindow reference(time, c.dark, false, c.height);
        ASSERT_TRUE(waitUntil([&] { return drawn.clock->shownDate() == now && reference.clock->shownDate() == now; }));
        QCoreApplication::processEvents();
        ASSERT_EQ(drawn.stored().depth(), 32);
        int inPlaceBefore20 = 0;
        int repaintedFrom20 = 0;
        int inPlaceFrom20 = 0;
        for (int second = 1; second < 60; ++second) {
            if (second == 20) {
                for (ClockInWindow* both : {&drawn, &reference}) {
                    if (c.change == Change::beneath) {
                        both->window.plate = QColor(150, 20, 90, 230);
                        both->window.update();
                    } else if (c.change == Change::moved) {
                        both->clock->move(41, 6);
                    } else if (c.change != Change::none) {
                        if (c.change == Change::maskedVeil) {
                            both->veil->setMask(QRegion(10, 8, 2, 2));
                        } else if (c.change != Change::veiled) {
                            auto* fade = new QGraphicsOpacityEffect(both->veil);
                            fade->setOpacity(c.change == Change::halfVeiled ? 0.5 : 0);
                            both->veil->setGraphicsEffect(fade);
                        }
                        both->veil->show();
                    }
                }
                QCoreApplication::processEvents();
            }
            const int ticksBefore = drawn.clock->ticksDrawnInPlace();
            now = QDateTime(QDate(2026, 9, 26), QTime(10, 8, second, 999), Qt::UTC);
            ASSERT_TRUE(waitUntil([&] { return drawn.clock->shownDate() == now && reference.clock->shownDate() == now; }))
                << second;
            QCoreApplication::processEvents();
            const bool inPlace = drawn.clock->ticksDrawnInPlace() > ticksBefore;
            inPlaceBefore20 += second < 20 && inPlace;
            repaintedFrom20 += second >= 20 && !inPlace;
            inPlaceFrom20 += second >= 20 && inPlace;
            reference.window.repaint();
            const QImage left = drawn.stored();
            const QImage right = reference.stored();
            ASSERT_EQ(left.size(), right.size());
            int differing = 0;
            for (int y = 0; y < left.height(); ++y)
                for (int x = 0; x < left.width(); ++x)
                    differing += left.pixel(x, y) != right.pixel(x, y);
            EXPECT_EQ(differing, 0) << "case " << int(c.change) << " dark " << c.dark << " height " << c.height
                                    << " second " << second;
        }
        EXPECT_EQ(inPlaceBefore20, 19) << int(c.change);
        if (c.change == Change::maskedVeil) {
            EXPECT_GT(repaintedFrom20, 0);
            EXPECT_GT(inPlaceFrom20, 0);
        } else if (c.change == Change::veiled || c.change == Change::halfVeiled)
            EXPECT_GT(repaintedFrom20, 0) << int(c.change);
        else
            EXPECT_EQ(repaintedFrom20, 0) << int(c.change);
        EXPECT_EQ(reference.clock->ticksDrawnInPlace(), 0);
    }
}

TEST(ClockWidget, ANewTimeZoneShowsFromTheNextMinute)
{
    // The zone is looked up once a minute: a zone chosen at 08:15:30 UTC
    // shows from 08:16 on, in the digits read out and on the face.
    const bool hadZone = qEnvironmentVariableIsSet("TZ");
    const QByteArray zone = qgetenv("TZ");
    const QLocale locale;
    QLocale::setDefault(QLocale::c());
    qputenv("TZ", "UTC0");
    QDateTime now = QDateTime(QDate(2026, 9, 26), QTime(8, 15, 30, 900), Qt::UTC);
    {
        ClockWidget clock(179.5, 52);
        clock.setClock([&now] { return now; });
        clock.resize(180, 52);
        clock.show();
        EXPECT_EQ(clock.accessibleName(), QStringLiteral("Saturday, 26 September 2026, 08:15"));
        const QImage utc = clock.grab().toImage();

        qputenv("TZ", "JST-9");
        now = QDateTime(QDate(2026, 9, 26), QTime(8, 16), Qt::UTC);
        EXPECT_TRUE(waitUntil([&] { return clock.shownDate() == now; }));
        EXPECT_EQ(clock.accessibleName(), QStringLiteral("Saturday, 26 September 2026, 17:16"));
        EXPECT_NE(clock.grab().toImage(), utc);

        // Shown again (or anything else changed), the zone is read at once.
        clock.hide();
        qputenv("TZ", "UTC0");
        clock.show();
        EXPECT_EQ(clock.accessibleName(), QStringLiteral("Saturday, 26 September 2026, 08:16"));
    }
    if (hadZone)
        qputenv("TZ", zone);
    else
        qunsetenv("TZ");
    QLocale::setDefault(locale);
}

TEST(ClockWidget, TheDialInItsTwoLayersLooksLikeTheDialDrawnAtOnce)
{
    // The face copies a picture of the still disc and draws the hands over
    // it; that must give the picture of the whole dial drawn directly.
    const QDateTime date = liveFaceLocal(10, 8, 37);
    for (const bool dark : {false, true}) {
        QImage direct(40, 40, QImage::Format_ARGB32_Premultiplied);
        direct.fill(Qt::transparent);
        QImage layered = direct;
        {
            QPainter painter(&direct);
            ClockWidget::paintDial(painter, QRectF(2, 5, 28, 28), date, true, dark);
        }
        {
            QImage still = layered;
            QPainter stillPainter(&still);
            ClockWidget::paintDialFace(stillPainter, QRectF(2, 5, 28, 28), dark);
            stillPainter.end();
            QPainter painter(&layered);
            painter.drawImage(0, 0, still);
            ClockWidget::paintDialHands(painter, QRectF(2, 5, 28, 28), date, true, dark);
        }
        int worst = 0;
        for (int y = 0; y < 40; ++y) {
            for (int x = 0; x < 40; ++x) {
                const QColor a = direct.pixelColor(x, y);
                const QColor b = layered.pixelColor(x, y);
                worst = std::max({worst, std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                                  std::abs(a.blue() - b.blue()), std::abs(a.alpha() - b.alpha())});
            }
        }
        // Rounding of the blended colours only.
        EXPECT_LE(worst, 2) << "dark " << dark;
    }
}

TEST(ClockWidget, TheFaceFromItsKeptPicturesLooksLikeTheFaceDrawnStraight)
{
    // The digits' picture holds the kept disc: the whole face, drawn
    // through both, must look like the face drawn straight, at whole and
    // half points (a 51-point height puts the dial at 11.5) and at both
    // ratios.
    const QDateTime now = QDateTime(QDate(2026, 9, 26), QTime(8, 15, 30), Qt::UTC);
    for (const double height : {52.0, 51.0}) {
        for (const qreal ratio : {1.0, 2.0}) {
            for (const bool dark : {false, true}) {
                ClockWidget clock(179.5, height);
                clock.setClock([&now] { return now; });
                WidgetEnvironment environment;
                environment.darkAppearance = dark;
                clock.setEnvironment(environment);
                clock.resize(180, int(height));
                const auto render = [&] {
                    QImage image(QSize(180, int(height)) * ratio, QImage::Format_ARGB32_Premultiplied);
                    image.setDevicePixelRatio(ratio);
                    image.fill(Qt::transparent);
                    clock.render(&image);
                    return image;
                };
                WindowFacePictures::of(&clock)->setCaching(false);
                const QImage straight = render();
                WindowFacePictures::of(&clock)->setCaching(true);
                const QImage kept = render();
                // Premultiplied, as the pictures hold them: a faint mark's
                // colour read back unpremultiplied would magnify rounding.
                int worst = 0;
                for (int y = 0; y < kept.height(); ++y) {
                    for (int x = 0; x < kept.width(); ++x) {
                        const QRgb a = kept.pixel(x, y);
                        const QRgb b = straight.pixel(x, y);
                        worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                          std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
                    }
                }
                // Rounding of the blended colours only.
                EXPECT_LE(worst, 2) << "height " << height << " ratio " << ratio << " dark " << dark;
            }
        }
    }
}

TEST(ClockWidget, SecondHandFollowsReduceMotion)
{
    // At 12:00:15 the only mark right of the centre line is the second hand.
    auto draw = [](bool seconds) {
        QImage image(80, 80, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        ClockWidget::paintDial(painter, QRectF(0, 0, 80, 80), liveFaceLocal(12, 0, 15), seconds, true);
        painter.end();
        return image.pixelColor(40 + 20, 40);
    };
    // Without it only the faint dial disc is there.
    EXPECT_GT(draw(true).alpha(), 100);
    EXPECT_LT(draw(false).alpha(), 20);
}

TEST(BatteryChargeFill, GeometryTable)
{
    struct Case {
        double fill;
        double expectedFraction;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {{0.5, 0.5}, {-1, 0}, {2, 1}, {nan, 0}, {std::numeric_limits<double>::infinity(), 0}};
    const QSizeF size(24, 10);
    for (const Case& c : cases) {
        EXPECT_EQ(BatteryChargeFill::drawnFraction(c.fill), c.expectedFraction);
        const QRectF liquid = BatteryChargeFill::liquidRect(size, c.fill);
        EXPECT_DOUBLE_EQ(liquid.height(), c.expectedFraction * 10);
        EXPECT_DOUBLE_EQ(liquid.bottom(), 10);
    }
    EXPECT_DOUBLE_EQ(BatteryChargeFill::columnWidth(24), 4);
    EXPECT_DOUBLE_EQ(BatteryChargeFill::columnWidth(3.5), 0);
    EXPECT_TRUE(BatteryChargeFill::cellPath(QSizeF(3.5, 10)).isEmpty());
    // Four one-point gaps between five columns.
    const QPainterPath cell = BatteryChargeFill::cellPath(size);
    EXPECT_TRUE(cell.contains(QPointF(2, 5)));
    EXPECT_FALSE(cell.contains(QPointF(4.5, 5)));
    EXPECT_TRUE(cell.contains(QPointF(5.5, 5)));
}

TEST(BatteryChargeFill, WaveStaysNearTheSurface)
{
    const QSizeF size(24, 20);
    EXPECT_TRUE(BatteryChargeFill::wave(size, 0, 1.0).isEmpty());
    EXPECT_TRUE(BatteryChargeFill::wave(size, 0.5, std::nullopt).isEmpty());
    for (double fill : {0.02, 0.3, 1.0}) {
        for (double time : {0.0, 0.7, 1.4, 2.1}) {
            const QPolygonF line = BatteryChargeFill::wave(size, fill, time);
            ASSERT_EQ(line.size(), 25);
            EXPECT_DOUBLE_EQ(line.first().x(), 0);
            EXPECT_DOUBLE_EQ(line.last().x(), 24);
            const double top = (1 - fill) * 20;
            const double base = top + std::min(0.45 * fill * 20, 2.0);
            for (const QPointF& point : line)
                EXPECT_LE(std::fabs(point.y() - base), std::min(0.2 * fill * 20, 0.7) + 1e-9);
            EXPECT_LE(base - top, 2.0);
        }
    }
    // One period every 2.8 seconds.
    EXPECT_EQ(BatteryChargeFill::wave(size, 0.5, 0.3), BatteryChargeFill::wave(size, 0.5, 3.1));
}

TEST(FocusWidget, LayoutThresholds)
{
    struct Case {
        double width;
        double height;
        FocusWidget::Layout expected;
    };
    const Case cases[] = {
        {194, 60, {40, 23, true, true}},  {193.9, 60, {40, 23, true, false}}, {158, 57, {28, 23, true, false}},
        {157.9, 60, {0, 23, true, false}}, {117, 47, {0, 19, false, false}},  {118, 48, {0, 23, true, false}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FocusWidget::layout(c.width, c.height), c.expected) << c.width << " x " << c.height;
}

TEST(FocusWidget, TheDesignsTextsFitTheFacesTheDockGives)
{
    // Faces as the dock gives them: the frame's width less 8 points of
    // padding on each side, 48 points high (the lowest face with a second
    // line). Text sizes are the design's points, as pixels: the time 23
    // (19 below 118 wide), the second line 10; both fit whole.
    struct Case {
        double width;
        const char* time;
        const char* line;
        int timePixels;
    };
    const Case cases[] = {
        {124, "25:00", "Time to focus", 23}, {124, "120:00", "In the flow", 23}, {124, "24:59", "Well spent", 23},
        {117, "25:00", "Focusing", 19},      {158, "25:00", "Time to focus", 23}, {210, "25:00", "Time to focus", 23},
        {200, "24:59", "In the flow", 23},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " " << c.line);
        const FocusWidget::Layout shape = FocusWidget::layout(c.width, 48);
        ASSERT_TRUE(shape.secondLine);
        const QSizeF face(c.width - 2 * 8, 48);
        const double controls = shape.controls ? 2 * 24 + 2 * 8 : 0;
        const QRectF button(0, 0, face.width() - controls, face.height());
        const QString time = QString::fromUtf8(c.time);
        const QString line = QString::fromUtf8(c.line);
        const FocusWidget::Placement where = FocusWidget::place(shape, button, QFont(), time, line);
        EXPECT_EQ(where.timeFont.pixelSize(), c.timePixels);
        EXPECT_EQ(where.lineFont.pixelSize(), 10);
        EXPECT_EQ(where.timeText, time);
        EXPECT_EQ(where.lineText, line);
        EXPECT_LE(QFontMetricsF(where.lineFont).horizontalAdvance(line), where.line.width());
        EXPECT_LE(QFontMetricsF(where.timeFont).horizontalAdvance(time), where.time.width());
        const QRectF inside(QPointF(0, 0), face);
        EXPECT_TRUE(inside.contains(where.time)) << where.time.top() << " " << where.time.bottom();
        EXPECT_TRUE(inside.contains(where.line)) << where.line.top() << " " << where.line.bottom();
        EXPECT_GE(where.line.top(), where.time.bottom());
        EXPECT_LE(where.line.right(), button.right());
        EXPECT_EQ(where.dial.isEmpty(), c.width < 158);
    }
}

TEST(FocusWidget, ALineTooLongForItsFaceEndsInAnEllipsis)
{
    // Both lines are one line. Squeezed below what its text needs, the time
    // first shrinks, to three quarters of 23 at most; what still does not
    // fit, time or second line, loses its end to "…" instead of being cut.
    const FocusWidget::Layout shape = FocusWidget::layout(124, 60);
    for (const double width : {60.0, 70.0, 80.0}) {
        SCOPED_TRACE(width);
        const QRectF button(0, 0, width, 60);
        const QString line = QStringLiteral("Time to focus");
        const QString time = QStringLiteral("120:00");
        const FocusWidget::Placement where = FocusWidget::place(shape, button, QFont(), time, line);
        const QFontMetricsF lineMetrics(where.lineFont);
        const QFontMetricsF timeMetrics(where.timeFont);
        ASSERT_GT(lineMetrics.horizontalAdvance(line), where.line.width());
        EXPECT_TRUE(where.lineText.endsWith(QChar(0x2026))) << where.lineText.toStdString();
        EXPECT_LE(lineMetrics.horizontalAdvance(where.lineText), where.line.width());
        EXPECT_GE(where.timeFont.pixelSize(), 18);
        EXPECT_LE(where.timeFont.pixelSize(), 23);
        if (timeMetrics.horizontalAdvance(time) > where.time.width())
            EXPECT_TRUE(where.timeText.endsWith(QChar(0x2026))) << where.timeText.toStdString();
        else
            EXPECT_EQ(where.timeText, time);
        EXPECT_LE(timeMetrics.horizontalAdvance(where.timeText), where.time.width());
    }
}

TEST(FocusWidget, WordsTable)
{
    struct Case {
        const char* name;
        FocusSession session;
        QString status;
        QString action;
        QString symbol;
        QString narrowLine;
    };
    FocusSession ready;
    FocusSession paused;
    paused.remaining = 600;
    FocusSession barelyPaused; // paused within the first second
    FocusSession running;
    running.deadline = 1000;
    FocusSession completed;
    completed.completed = true;
    completed.remaining = 0;
    const Case cases[] = {
        {"ready", ready, "Time to focus", "Start focus", "play.fill", "Focus"},
        {"paused", paused, "Paused", "Start focus", "play.fill", "Focus"},
        {"paused at once", barelyPaused, "Time to focus", "Start focus", "play.fill", "Focus"},
        {"running", running, "In the flow", "Pause focus", "pause.fill", "Focusing"},
        {"completed", completed, "Well spent", "Start another focus session", "checkmark", "Focus"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FocusWidget::statusWord(c.session), c.status);
        EXPECT_EQ(FocusWidget::actionTitle(c.session), c.action);
        EXPECT_EQ(FocusWidget::symbol(c.session), c.symbol);
        EXPECT_EQ(FocusWidget::secondLineText(c.session, 117), c.narrowLine);
        EXPECT_EQ(FocusWidget::secondLineText(c.session, 118), c.status);
        EXPECT_EQ(FocusWidget::accent(c.session), c.session.completed ? WidgetStyle::green() : WidgetStyle::orange());
    }
}

TEST_F(FocusWidgetTest, ControlsActAndTheNotchOpensOnTheFocusTab)
{
    std::vector<std::pair<NotchActivity, bool>> calls;
    store->companionOpenHandler = [&calls](NotchActivity activity, bool transfer) {
        calls.emplace_back(activity, transfer);
        return true;
    };
    FocusWidget face(*store, *live->focus(), 60, 200);
    ASSERT_NE(face.openNotchControl(), nullptr);
    EXPECT_EQ(face.openNotchControl()->objectName(), QStringLiteral("PierLane.Focus.OpenNotch"));
    EXPECT_EQ(face.openNotchControl()->toolTip(), QStringLiteral("Open Focus in notch"));
    EXPECT_EQ(face.resetControl()->label(), QStringLiteral("Reset focus timer"));
    EXPECT_EQ(face.toolTip(), QStringLiteral("Start focus · right-click for Focus controls and notch"));

    face.activate();
    EXPECT_TRUE(live->focus()->running());
    EXPECT_EQ(face.accessibleName(), QStringLiteral("Pause focus"));
    EXPECT_TRUE(face.accessibleValue().endsWith(QStringLiteral(" remaining. In the flow")));
    face.resetControl()->click();
    EXPECT_FALSE(live->focus()->running());
    EXPECT_EQ(live->focus()->session().remaining, live->focus()->session().duration);

    ASSERT_TRUE(face.canOpenNotch());
    face.openNotchControl()->click();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].first, NotchActivity::focus);
    EXPECT_FALSE(calls[0].second);

    // A snapshot shows the sample moment and may not open the notch.
    WidgetEnvironment snapshot;
    snapshot.widgetSnapshot = true;
    face.setEnvironment(snapshot);
    EXPECT_EQ(face.shownDate(), WidgetSampleData::date());
    EXPECT_FALSE(face.openNotchControl()->isEnabled());
    face.openNotch();
    EXPECT_EQ(calls.size(), 1u);

    // Without a hook nothing happens.
    store->companionOpenHandler = nullptr;
    face.setEnvironment(WidgetEnvironment{});
    face.openNotch();
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(FocusWidgetTest, NarrowFacesHaveNoControlsAndTickOnlyWhileRunningLive)
{
    FocusWidget narrow(*store, *live->focus(), 60, 193.9);
    EXPECT_EQ(narrow.openNotchControl(), nullptr);
    narrow.resize(190, 60);
    narrow.show();
    EXPECT_FALSE(narrow.ticking());
    live->focus()->toggle();
    EXPECT_TRUE(narrow.ticking());
    WidgetEnvironment still;
    still.widgetLive = false;
    narrow.setEnvironment(still);
    EXPECT_FALSE(narrow.ticking());
    narrow.setEnvironment(WidgetEnvironment{});
    EXPECT_TRUE(narrow.ticking());
    live->focus()->toggle();
    EXPECT_FALSE(narrow.ticking());
}

TEST_F(FocusWidgetTest, TheFrameBuildsTheFocusAndClockFaces)
{
    WidgetView focusView(*store, withSessionServices(*store, withLiveServices(*live)), DockWidget::create(WidgetKind::focus), 200);
    EXPECT_NE(qobject_cast<FocusWidget*>(focusView.faceView()), nullptr);
    WidgetView clockView(*store, withSessionServices(*store, withLiveServices(*live)), DockWidget::create(WidgetKind::clock), 140);
    EXPECT_NE(qobject_cast<ClockWidget*>(clockView.faceView()), nullptr);
}

TEST_F(FocusWidgetTest, DetailsRowsDriveTheService)
{
    FocusService* focus = live->focus();
    FocusDetails details(focus);
    EXPECT_EQ(details.toggleButton()->text(), QStringLiteral("Start / resume"));
    details.toggleButton()->click();
    EXPECT_TRUE(focus->running());
    EXPECT_EQ(details.toggleButton()->text(), QStringLiteral("Pause"));
    details.resetButton()->click();
    EXPECT_FALSE(focus->running());

    ASSERT_EQ(details.presetButtons().size(), 3);
    const qint64 lengths[] = {900, 1500, 3000};
    const QString labels[] = {"15 min", "25 min", "50 min"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(details.presetButtons()[i]->text(), labels[i]);
        details.presetButtons()[i]->click();
        EXPECT_EQ(focus->session().duration, lengths[i]);
    }
    EXPECT_EQ(details.alertsSwitch()->text(), QStringLiteral("Notify when finished"));
    details.alertsSwitch()->click();
    EXPECT_TRUE(focus->alerts());
    EXPECT_TRUE(details.statusLabel()->isHidden());
    EXPECT_TRUE(details.settingsButton()->isHidden());
}

TEST(FocusWidget, EverySymbolItDrawsResolves)
{
    FocusSession ready;
    FocusSession running;
    running.deadline = 1;
    FocusSession completed;
    completed.completed = true;
    for (const FocusSession& session : {ready, running, completed})
        EXPECT_TRUE(SymbolCatalog::isKnown(FocusWidget::symbol(session))) << FocusWidget::symbol(session).toStdString();
}
