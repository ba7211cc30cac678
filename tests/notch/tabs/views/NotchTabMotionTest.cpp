// How the Files tab and the notch's controls move, on a clock the test steps
// by hand: the card's hover highlight and lift, the spring into a file's
// detail and back, the cards easing to their places when the shelf changes,
// and the press style's hover and press feedback. None of it moves under
// Reduce Motion, and nothing is left running once the tab is closed.

#include "clipboard/notch/NotchCollectionStrip.h"
#include "notch/tabs/views/NotchPressStyle.h"
#include "notch/tabs/views/NotchFileCard.h"
#include "notch/tabs/views/NotchFilesContent.h"
#include "notch/tabs/views/NotchLazyStack.h"
#include "notch/tabs/views/NotchTabKit.h"

#include "dock/model/ProfileTestSupport.h"
#include "foundation/Animation.h"
#include "support/PressStyleCases.h"
#include "support/SteppedClock.h"
#include "platform/SystemAppearance.h"

#include <QAbstractAnimation>
#include <QAnimationDriver>
#include <QApplication>
#include <QEnterEvent>
#include <QGraphicsEffect>
#include <QImage>
#include <QPainter>
#include <QStackedWidget>
#include <QTest>
#include <QVariantAnimation>

#include <gtest/gtest.h>

#include <cmath>

using namespace pierlane;
using pierlane::testsupport::SteppedClock;

namespace {

void pointerEnters(QWidget& widget)
{
    QEnterEvent event(QPointF(4, 4), QPointF(4, 4), QPointF(4, 4));
    QApplication::sendEvent(&widget, &event);
}

void pointerLeaves(QWidget& widget)
{
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(&widget, &event);
}

AppearanceSettings motionSettings(bool on)
{
    AppearanceSettings settings;
    settings.reduceMotion = on;
    return settings;
}

QUrl shelfFile(const char* name)
{
    return QUrl::fromLocalFile(QStringLiteral("/srv/shelf/") + QString::fromUtf8(name));
}

// The ease-out curve cubic-bezier(0, 0, 0.58, 1) at a quarter, a half and
// three quarters of its time.
constexpr double easeQuarter = 0.378138;
constexpr double easeHalf = 0.684643;

} // namespace

TEST(NotchFileCardMotion, TheHoverHighlightEasesOutOverAQuarterOfASecondLessAndLiftsTheCard)
{
    const struct {
        const char* name;
        bool reduceMotion;
        qint64 at; // ms after the pointer entered
        double highlight;
        double lift;
        bool moving;
    } cases[] = {
        {"at the start", false, 0, 0, 0, true},
        {"a quarter in", false, 35, 0.055 * easeQuarter, easeQuarter, true},
        {"half way", false, 70, 0.055 * easeHalf, easeHalf, true},
        {"at 0.14 s", false, 140, 0.055, 1, false},
        {"Reduce Motion: at once, not lifted", true, 0, 0.055, 0, false},
        {"Reduce Motion, later", true, 140, 0.055, 0, false},
    };
    SteppedClock clock;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MemorySystemAppearance appearance;
        appearance.set(motionSettings(c.reduceMotion));
        NotchFileCard::Environment environment;
        environment.appearance = &appearance;
        NotchFileCard card(shelfFile("a.png"), false, {}, environment);
        pointerEnters(card);
        clock.step(c.at);
        EXPECT_NEAR(card.currentHighlight(), c.highlight, 1e-5);
        EXPECT_NEAR(card.currentLift(), c.lift, 1e-5);
        EXPECT_EQ(card.hoverMotion().isRunning(), c.moving);
    }
}

TEST(NotchFileCardMotion, LeavingEasesTheHighlightBackOut)
{
    SteppedClock clock;
    MemorySystemAppearance appearance;
    NotchFileCard::Environment environment;
    environment.appearance = &appearance;
    NotchFileCard card(shelfFile("a.png"), false, {}, environment);
    card.resize(card.sizeHint());
    card.show();
    const int restingTop = card.thumbnailButton()->y();
    pointerEnters(card);
    clock.step(140);
    EXPECT_DOUBLE_EQ(card.currentHighlight(), 0.055);
    // Up by one point.
    EXPECT_EQ(card.thumbnailButton()->y(), restingTop - 1);
    pointerLeaves(card);
    clock.step(70);
    EXPECT_NEAR(card.currentHighlight(), 0.055 * (1 - easeHalf), 1e-5);
    clock.step(70);
    EXPECT_DOUBLE_EQ(card.currentHighlight(), 0);
    EXPECT_EQ(card.thumbnailButton()->y(), restingTop);
    EXPECT_FALSE(card.hoverMotion().isRunning());
}

TEST(NotchFileCardMotion, TheSelectionBadgeDrawsTheCheckMarkOnlyWhenSelected)
{
    for (bool selected : {false, true}) {
        SCOPED_TRACE(selected ? "selected" : "not selected");
        NotchFileCard card(shelfFile("a.png"), selected, {}, {});
        QWidget* badge = card.badge();
        ASSERT_EQ(badge->size(), QSize(28, 28));
        QImage image(badge->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        badge->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        // Bright pixels well inside the dark disc (radius 11 about the
        // centre, its ring at the edge) belong to the check mark.
        int bright = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (std::hypot(x + 0.5 - 14, y + 0.5 - 14) < 7 && qRed(image.pixel(x, y)) > 64)
                    ++bright;
        if (selected)
            EXPECT_GT(bright, 0);
        else
            EXPECT_EQ(bright, 0);
    }
}

TEST(NotchFilesMotion, TheFocusSpringHasTheResponseAndDampingOfTheTab)
{
    // Response 0.28 s, damping fraction 0.9: progress of a move from 0 to 1.
    const Spring spring = NotchFilesContent::focusSpring();
    const struct {
        double t;
        double value;
    } table[] = {
        {0, 0}, {0.02, 0.077058}, {0.05, 0.325041}, {0.1, 0.698593}, {0.15, 0.895716}, {0.2, 0.972927},
        {0.3, 1.001295}, {0.4, 1.000669},
    };
    for (const auto& row : table)
        EXPECT_NEAR(spring.value(row.t), row.value, 1e-5) << row.t;
    // A damping fraction of 0.9 overshoots by e^(-π·0.9/√(1-0.81)) = 0.15 %
    // at most, and no more.
    double highest = 0;
    for (int i = 0; i <= 20000; ++i)
        highest = std::max(highest, spring.value(i * 0.0001));
    EXPECT_NEAR(highest, 1.0015238, 1e-6);
    // It comes to rest.
    const double settle = spring.settleTime();
    EXPECT_TRUE(std::isfinite(settle));
    EXPECT_LT(settle, 1.0);
    EXPECT_NEAR(spring.value(settle), 1, 0.001);
}

namespace {

class NotchFilesMotionTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        appearance.set(motionSettings(GetParam()));
        harness.appearance = &appearance;
        store = &harness.make();
        store->setShelf({shelfFile("a.png"), shelfFile("b.pdf"), shelfFile("c.txt"), shelfFile("d.pptx"), shelfFile("e.jpg")});
        files = std::make_unique<NotchFilesContent>(store, nullptr, NotchShelfConversion{}, NotchFilesSession{&appearance});
        files->setLive(true);
        files->resize(560, 170);
        files->show();
        clock.settle();
    }
    void TearDown() override { files.reset(); }

    NotchFileCard* card(const QUrl& url) const
    {
        for (NotchFileCard* card : files->cards())
            if (card->url() == url && !card->isHidden())
                return card;
        return nullptr;
    }

    SteppedClock clock;
    MemorySystemAppearance appearance;
    testsupport::StoreHarness harness;
    DockStore* store = nullptr;
    std::unique_ptr<NotchFilesContent> files;
};

} // namespace

TEST_P(NotchFilesMotionTest, TheDetailSpringsInAndTheListSpringsBack)
{
    const bool reduceMotion = GetParam();
    auto* pages = files->findChild<QStackedWidget*>();
    ASSERT_NE(pages, nullptr);
    files->setFocusedURL(shelfFile("b.pdf"));
    QWidget* detailPage = pages->currentWidget();
    if (reduceMotion) {
        EXPECT_FALSE(files->pageMotion().isRunning());
        EXPECT_DOUBLE_EQ(files->pageMotion().value(), 1);
        EXPECT_EQ(detailPage->graphicsEffect(), nullptr);
        return;
    }
    const struct {
        qint64 at;
        double value;
    } samples[] = {{0, 0}, {50, 0.325041}, {100, 0.698593}, {200, 0.972927}};
    qint64 now = 0;
    for (const auto& sample : samples) {
        clock.step(sample.at - now);
        now = sample.at;
        // The clock runs in whole milliseconds of the spring's settling
        // time, a little off the exact instant.
        EXPECT_NEAR(files->pageMotion().value(), sample.value, 2e-3) << sample.at;
        auto* fade = qobject_cast<QGraphicsOpacityEffect*>(detailPage->graphicsEffect());
        ASSERT_NE(fade, nullptr) << sample.at;
        EXPECT_NEAR(fade->opacity(), std::min(sample.value, 1.0), 2e-3) << sample.at;
    }
    clock.step(1000);
    EXPECT_FALSE(files->pageMotion().isRunning());
    EXPECT_EQ(detailPage->graphicsEffect(), nullptr);

    // Back to the list: it springs in the same way.
    files->setFocusedURL(std::nullopt);
    QWidget* listPage = pages->currentWidget();
    ASSERT_NE(listPage, detailPage);
    clock.step(50);
    EXPECT_NEAR(files->pageMotion().value(), 0.325041, 2e-3);
    clock.step(1000);
    EXPECT_FALSE(files->pageMotion().isRunning());
    EXPECT_EQ(listPage->graphicsEffect(), nullptr);
}

TEST_P(NotchFilesMotionTest, CardsEaseToTheirNewPlacesWhenTheShelfChanges)
{
    const bool reduceMotion = GetParam();
    NotchFileCard* last = card(shelfFile("e.jpg"));
    ASSERT_NE(last, nullptr);
    // The fifth card of 88 points, 6 apart.
    EXPECT_EQ(last->x(), 376);
    store->setShelf({shelfFile("a.png"), shelfFile("c.txt"), shelfFile("d.pptx"), shelfFile("e.jpg")});
    // The same card moves to the fourth place.
    ASSERT_EQ(card(shelfFile("e.jpg")), last);
    if (reduceMotion) {
        EXPECT_EQ(last->x(), 282);
        EXPECT_FALSE(files->row()->motion().isRunning());
        return;
    }
    clock.step(90);
    EXPECT_EQ(last->x(), int(std::lround(376 - 94 * easeHalf)));
    clock.step(90);
    EXPECT_EQ(last->x(), 282);
    EXPECT_FALSE(files->row()->motion().isRunning());
}

TEST_P(NotchFilesMotionTest, ANewCardFadesInAlongTheSameEase)
{
    const bool reduceMotion = GetParam();
    store->setShelf({shelfFile("z.png"), shelfFile("a.png"), shelfFile("b.pdf"), shelfFile("c.txt"),
                     shelfFile("d.pptx"), shelfFile("e.jpg")});
    NotchFileCard* added = card(shelfFile("z.png"));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->x(), 0);
    if (reduceMotion) {
        EXPECT_EQ(added->graphicsEffect(), nullptr);
        EXPECT_EQ(card(shelfFile("a.png"))->x(), 94);
        return;
    }
    clock.step(90);
    auto* fade = qobject_cast<QGraphicsOpacityEffect*>(added->graphicsEffect());
    ASSERT_NE(fade, nullptr);
    EXPECT_NEAR(fade->opacity(), easeHalf, 1e-5);
    // The card it displaced makes way meanwhile.
    EXPECT_EQ(card(shelfFile("a.png"))->x(), int(std::lround(94 * easeHalf)));
    clock.step(90);
    EXPECT_EQ(added->graphicsEffect(), nullptr);
    EXPECT_EQ(card(shelfFile("a.png"))->x(), 94);
}

TEST_P(NotchFilesMotionTest, NothingKeepsMovingOnceTheTabIsClosed)
{
    // A hovered card, the spring into a detail and back, and a shelf
    // change, all mid-way when the notch closes.
    pointerEnters(*card(shelfFile("a.png")));
    store->setShelf({shelfFile("a.png"), shelfFile("c.txt"), shelfFile("e.jpg")});
    clock.step(30);
    if (!GetParam()) {
        EXPECT_TRUE(files->row()->motion().isRunning());
        EXPECT_TRUE(card(shelfFile("a.png"))->hoverMotion().isRunning());
    }
    files->hide();
    for (Animator* animator : files->findChildren<Animator*>())
        EXPECT_FALSE(animator->isRunning()) << animator->parent()->metaObject()->className();
    for (QAbstractAnimation* animation : files->findChildren<QAbstractAnimation*>())
        EXPECT_NE(animation->state(), QAbstractAnimation::Running);
    // Cards stand where they belong.
    files->show();
    clock.settle();
    EXPECT_EQ(card(shelfFile("e.jpg"))->x(), 2 * 94);

    // Idle: after a hover and a move into the detail have played out.
    pointerEnters(*card(shelfFile("c.txt")));
    files->setFocusedURL(shelfFile("c.txt"));
    clock.step(2000);
    for (Animator* animator : files->findChildren<Animator*>())
        EXPECT_FALSE(animator->isRunning()) << animator->parent()->metaObject()->className();
}

INSTANTIATE_TEST_SUITE_P(ReduceMotion, NotchFilesMotionTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("ReduceMotionOn") : std::string("ReduceMotionOff");
                         });

TEST(NotchPressStyleMotion, HoverEasesOverPoint12AndPressOverPoint10OnlyWhenEnabledWithoutReduceMotion)
{
    SteppedClock clock;
    for (const testsupport::PressStyleCase& c : testsupport::pressStyleCases) {
        SCOPED_TRACE(c.name);
        MemorySystemAppearance appearance;
        AppearanceSettings settings = motionSettings(c.reduceMotion);
        settings.increaseContrast = c.increasedContrast;
        appearance.set(settings);
        std::unique_ptr<CompanionButton> button(NotchPressStyle::makeButton(appearance));
        button->setText(QStringLiteral("Clear"));
        button->setEnabled(c.enabled);
        button->move(3000, 3000);
        button->show();
        pointerEnters(*button);
        if (c.press) {
            // Fully hovered first, then pressed.
            clock.step(200);
            QTest::mousePress(button.get(), Qt::LeftButton, {}, QPoint(4, 4));
        }
        clock.step(c.at);
        EXPECT_NEAR(button->currentSurfaceOpacity(), c.surface, 1e-5);
        EXPECT_NEAR(button->currentScale(), c.scale, 1e-5);
    }
}

TEST(NotchPressStyleMotion, TheCollectionStripsButtonsEaseShrinkAndBrightenLikeTheStyle)
{
    SteppedClock clock;
    for (const testsupport::PressStyleCase& c : testsupport::pressStyleCases) {
        SCOPED_TRACE(c.name);
        MemorySystemAppearance appearance;
        AppearanceSettings settings = motionSettings(c.reduceMotion);
        settings.increaseContrast = c.increasedContrast;
        appearance.set(settings);
        NotchCollectionStrip strip(NotchCollectionStrip::Fields{});
        strip.setAppearance(&appearance);
        NotchCollectionStrip::Fields fields;
        fields.activity = NotchActivity::files;
        fields.count = c.enabled ? 3 : 0;
        fields.selectAll = [] {};
        strip.setFields(fields);
        strip.move(3000, 3000);
        strip.show();
        ASSERT_EQ(strip.buttons().size(), 1);
        auto* button = static_cast<NotchStripButton*>(strip.buttons().first());
        ASSERT_EQ(button->isEnabled(), c.enabled);
        pointerEnters(*button);
        if (c.press) {
            clock.step(200);
            QTest::mousePress(button, Qt::LeftButton, {}, QPoint(4, 4));
        }
        clock.step(c.at);
        EXPECT_NEAR(button->feedback().surfaceOpacity(), c.surface, 1e-5);
        EXPECT_NEAR(button->currentOpacity(), c.opacity, 1e-5);
        EXPECT_NEAR(button->feedback().scale(), c.scale, 1e-5);
        EXPECT_NEAR(button->feedback().brightness(), c.brightness, 1e-5);
        if (c.press)
            QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(4, 4));
    }
}
