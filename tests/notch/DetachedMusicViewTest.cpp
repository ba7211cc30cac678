// The floating player's view: the header's buttons with their symbols, texts
// and identifiers, what they and the Escape key do, the lyrics area that
// exists only while open, and the live flag the embedded music tab gets.
#include "notch/DetachedMusicView.h"

#include "music/views/DetachedMusicLyricsView.h"
#include "music/DetachedMusicPresentation.h"
#include "music/LyricsService.h"
#include "notch/NotchMusicContent.h"
#include "notch/tabs/views/NotchPressStyle.h"
#include "platform/SystemAppearance.h"
#include "music/NowPlayingService.h"
#include "platform/AppNotifications.h"
#include "support/PressStyleCases.h"
#include "support/SteppedClock.h"
#include "widgets/kit/SymbolCatalog.h"

#include <QEnterEvent>
#include <QImage>

#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <string>

using namespace pierlane;

namespace {

class DetachedMusicViewTest : public ::testing::Test {
protected:
    // The callbacks only count and change nothing else, so a click on the lyrics button does not
    // open the area by way of the fixture. Tests keep the view in a local, so it is gone before
    // the members whose addresses it was given.
    std::unique_ptr<DetachedMusicView> makeView(bool preview)
    {
        auto view = std::make_unique<DetachedMusicView>(
            appearance, &service, &lyrics, notifications, &presentation, [this] { ++returns; }, [this] { ++closes; },
            [this] { ++toggles; }, preview);
        view->resize(396, 236);
        return view;
    }

    MemorySystemAppearance appearance;
    AppNotifications notifications;
    NowPlayingService service;
    LyricsService lyrics;
    DetachedMusicPresentation presentation;
    int returns = 0;
    int closes = 0;
    int toggles = 0;
};

TEST_F(DetachedMusicViewTest, HeaderButtonsCarryTheirSymbolsTextsAndIdentifiers)
{
    auto view = makeView(false);
    // One text serves as tooltip and accessible name. The close button is expected to have no
    // object name; a null QString compares equal to an empty one, so QString() matches a name that
    // was never set.
    const struct {
        DetachedMusicHeaderButton* button;
        const char* symbol;
        int size;
        QSize frame;
        QString help;
        QString identifier;
    } cases[] = {
        {view->closeButton(), "xmark", 11, QSize(26, 26), QStringLiteral("Close player"), QString()},
        {view->lyricsButton(), "quote.bubble", 13, QSize(28, 26), QStringLiteral("Show lyrics"),
         QStringLiteral("DetachedMusic.Lyrics")},
        {view->returnButton(), "arrow.up.to.line", 12, QSize(26, 26), QStringLiteral("Return to notch"),
         QStringLiteral("DetachedMusic.Return")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.symbol);
        EXPECT_EQ(c.button->symbol(), QLatin1String(c.symbol));
        EXPECT_TRUE(SymbolCatalog::isKnown(c.button->symbol()));
        EXPECT_EQ(c.button->symbolSize(), c.size);
        EXPECT_EQ(c.button->size(), c.frame);
        EXPECT_EQ(c.button->toolTip(), c.help);
        EXPECT_EQ(c.button->accessibleName(), c.help);
        EXPECT_EQ(c.button->objectName(), c.identifier);
    }
    // Close on the left, the other two on the right.
    view->show();
    // Positions are read after show(), because Qt may leave a hidden widget's layout undone until
    // then.
    EXPECT_LT(view->closeButton()->x(), view->lyricsButton()->x());
    EXPECT_LT(view->lyricsButton()->x(), view->returnButton()->x());
}

TEST_F(DetachedMusicViewTest, TheLyricsButtonFollowsTheArea)
{
    auto view = makeView(false);
    // The rows run in order on one view, which starts closed. The third opens the area again after
    // the second closed it, so creating it once is not enough.
    const struct {
        bool expanded;
        QString help;
        double opacity;
        bool area;
    } cases[] = {
        {true, QStringLiteral("Hide lyrics"), 1.0, true},
        {false, QStringLiteral("Show lyrics"), 0.65, false},
        {true, QStringLiteral("Hide lyrics"), 1.0, true},
    };
    for (const auto& c : cases) {
        presentation.setLyricsExpanded(c.expanded);
        EXPECT_EQ(view->lyricsButton()->toolTip(), c.help);
        EXPECT_EQ(view->lyricsButton()->accessibleName(), c.help);
        EXPECT_DOUBLE_EQ(view->lyricsButton()->inkOpacity(), c.opacity);
        // Read straight after the setter with no event processing, so the view has to add or drop
        // the area at once; closed means a null pointer, not a hidden widget.
        EXPECT_EQ(view->lyricsView() != nullptr, c.area);
    }
}

TEST_F(DetachedMusicViewTest, ButtonsAndEscapeRunTheControllersActions)
{
    auto view = makeView(false);
    view->show();
    QTest::mouseClick(view->closeButton(), Qt::LeftButton);
    QTest::mouseClick(view->lyricsButton(), Qt::LeftButton);
    QTest::mouseClick(view->returnButton(), Qt::LeftButton);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(toggles, 1);
    EXPECT_EQ(returns, 1);
    QTest::keyClick(view.get(), Qt::Key_Escape);
    EXPECT_EQ(closes, 2);
    // Escape with a modifier is not the exit command.
    QTest::keyClick(view.get(), Qt::Key_Escape, Qt::ShiftModifier);
    EXPECT_EQ(closes, 2);
}

// The expected value is live and not preview, and the four rows below are the full truth table.
struct PlayerLiveCase {
    const char* name;
    bool live;
    bool preview;
    bool contentLive;
};

class PlayerLive : public DetachedMusicViewTest, public ::testing::WithParamInterface<PlayerLiveCase> {};

TEST_P(PlayerLive, TheEmbeddedViewsAreLiveOnlyWhileThePlayerIsAndIsNoPreview)
{
    const PlayerLiveCase& c = GetParam();
    // The two settings arrive at different times: the lyrics are open before the view is built, so
    // it has to honour existing state, while live is set afterwards and has to reach children that
    // already exist.
    presentation.setLyricsExpanded(true);
    auto view = makeView(c.preview);
    presentation.setLive(c.live);
    EXPECT_EQ(view->contentLive(), c.contentLive);
    ASSERT_NE(view->musicContent(), nullptr);
    EXPECT_EQ(view->musicContent()->environment().widgetLive, c.contentLive);
    EXPECT_EQ(view->musicContent()->isPreview(), c.preview);
    EXPECT_EQ(view->musicContent()->service(), &service);
    ASSERT_NE(view->lyricsView(), nullptr);
    EXPECT_EQ(view->lyricsView()->live(), c.contentLive);
}

INSTANTIATE_TEST_SUITE_P(Cases, PlayerLive,
                         ::testing::Values(PlayerLiveCase{"live", true, false, true},
                                           PlayerLiveCase{"notLive", false, false, false},
                                           PlayerLiveCase{"previewWhileLive", true, true, false},
                                           PlayerLiveCase{"previewNotLive", false, true, false}),
                         [](const ::testing::TestParamInfo<PlayerLiveCase>& info) { return std::string(info.param.name); });

TEST_F(DetachedMusicViewTest, OpenLyricsSitBelowTheMusicTabAtItsShortHeight)
{
    presentation.setLyricsExpanded(true);
    auto view = makeView(false);
    // The extra height has to go to the lyrics: the tab above stays at its fixed body height, and
    // the area must come out taller than 100.
    view->resize(396, 500);
    view->show();
    QCoreApplication::processEvents();
    ASSERT_NE(view->lyricsView(), nullptr);
    EXPECT_EQ(view->musicContent()->height(), DetachedMusicView::musicBodyHeight());
    // The origin is mapped into the view because a widget's own position is relative to its
    // parent, which may be a container in between.
    const QPoint areaTop = view->lyricsView()->mapTo(view.get(), QPoint(0, 0));
    EXPECT_GE(areaTop.y(), view->musicContent()->geometry().bottom() + DetachedMusicView::lyricsTopPadding);
    EXPECT_GT(view->lyricsView()->height(), 100);
}

} // namespace

TEST(DetachedMusicHeaderButtonFeedback, EasesLikeThePressStyleAsDrawnNow)
{
    testsupport::SteppedClock clock;
    for (const testsupport::PressStyleCase& c : testsupport::pressStyleCases) {
        SCOPED_TRACE(c.name);
        MemorySystemAppearance appearance;
        AppearanceSettings settings;
        settings.reduceMotion = c.reduceMotion;
        settings.increaseContrast = c.increasedContrast;
        appearance.set(settings);
        DetachedMusicHeaderButton button(QStringLiteral("xmark"), 11, QSize(26, 26));
        button.setAppearance(&appearance);
        button.setEnabled(c.enabled);
        button.move(3000, 3000);
        button.show();
        QEnterEvent enter(QPointF(4, 4), QPointF(4, 4), QPointF(4, 4));
        QApplication::sendEvent(&button, &enter);
        // A press comes 200 after the pointer enters, and c.at then counts from the press; without
        // one it counts from the enter. With c.at at 50, the reading falls at 250 or at 50 after
        // the enter.
        if (c.press) {
            clock.step(200);
            QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(4, 4));
        }
        clock.step(c.at);
        EXPECT_NEAR(button.feedback().surfaceOpacity(), c.surface, 1e-5);
        EXPECT_NEAR(button.currentOpacity(), c.opacity, 1e-5);
        EXPECT_NEAR(button.feedback().scale(), c.scale, 1e-5);
        EXPECT_NEAR(button.feedback().brightness(), c.brightness, 1e-5);
        // Releasing clears Qt's pressed-button state before this button goes away and the next
        // case starts.
        if (c.press)
            QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(4, 4));
    }
}

TEST(DetachedMusicHeaderButtonFeedback, TheHoverSurfaceIsTheRoundedRectangleOfTheWholeFrame)
{
    MemorySystemAppearance appearance;
    AppearanceSettings settings;
    // No clock is stepped in this test, so the surface has to be at full strength right after the
    // enter event; the test relies on reduced motion for that.
    settings.reduceMotion = true;
    appearance.set(settings);
    // The lyrics button's frame, wider than high.
    DetachedMusicHeaderButton button(QStringLiteral("quote.bubble"), 13, QSize(28, 26));
    button.setAppearance(&appearance);
    button.move(3000, 3000);
    button.show();
    QEnterEvent enter(QPointF(4, 4), QPointF(4, 4), QPointF(4, 4));
    QApplication::sendEvent(&button, &enter);
    QImage image(button.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // The empty flags leave out the window background that render() draws by default. With it the
    // corners would not be transparent and the alpha would not be the button's own.
    button.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    // White at 0.06 reaches the left and right edges half way down (a round
    // fill as high as the frame would leave them clear), and the corners
    // stay clear of a radius of 9.
    for (const QPoint at : {QPoint(0, 13), QPoint(27, 13), QPoint(13, 0), QPoint(13, 25)}) {
        SCOPED_TRACE(testing::Message() << at.x() << "," << at.y());
        // 0.06 of 255 is 15.3, so an alpha of 14, 15 or 16 passes. The points lie on the straight
        // parts of the edges: with a radius of 9 these run from 9 to 19 across and from 9 to 17
        // down.
        EXPECT_NEAR(qAlpha(image.pixel(at)), 0.06 * 255, 1.5);
    }
    for (const QPoint at : {QPoint(0, 0), QPoint(27, 0), QPoint(0, 25), QPoint(27, 25)}) {
        SCOPED_TRACE(testing::Message() << at.x() << "," << at.y());
        // The centre of the corner pixel is 8.5 from the arc's centre on both axes, about 12 away
        // and so beyond the radius of 9. Not even antialiasing reaches it, hence the exact zero.
        EXPECT_EQ(qAlpha(image.pixel(at)), 0);
    }
}
