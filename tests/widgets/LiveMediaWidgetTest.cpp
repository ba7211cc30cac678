// The live media face and the sample media face: layouts by height and
// width, the transport buttons reaching the now-playing service, the hold
// reaching the store, the sample control flipping the preview store's flag,
// and both drawn offscreen at compact and full heights.
#include "widgets/LiveMediaWidget.h"
#include "widgets/AreaWidgetServices.h"
#include "platform/AppNotifications.h"
#include "widgets/MediaWidget.h"

#include "dock/model/DockStore.h"
#include "dock/model/DockStoreTestFixture.h"
#include "music/NowPlayingService.h"
#include "widgets/kit/CircularControl.h"
#include "widgets/kit/MusicArtworkFace.h"
#include "widgets/MusicScrubber.h"
#include "widgets/WidgetView.h"

#include <QImage>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

// A nullopt title, artist or duration stands for a field the player did not report, which the
// layout has to treat differently from an empty or zero value. Fields of PlayingItem that are not
// set here keep their defaults, and the item counts as playing unless the caller says otherwise.
PlayingItem mediaTestItem(std::optional<QString> title, std::optional<QString> artist, std::optional<double> duration,
                          bool playing = true)
{
    PlayingItem item;
    item.title = std::move(title);
    item.artist = std::move(artist);
    item.duration = duration;
    item.playing = playing;
    return item;
}

// Members are destroyed in reverse order, so the store goes first and the now-playing service
// last, after the services struct that points at it. Views built inside a test body are locals and
// are gone before any of these.
class LiveMediaWidgetTest : public DockStoreFixture {
protected:
    // What plays, handed to the frames as the application hands it.
    NowPlayingService nowPlaying;
    // Holds a plain pointer to the member above and does not own it. Tests pass this through
    // withSessionServices with the store of the view they build, so one service can be observed
    // from every frame.
    WidgetServices services{nullptr, &nowPlaying};
    std::unique_ptr<DockStore> store;
    // The store is made without an argument here. Tests that need the sample face make a second
    // store with makeStore(true) and leave this one alone.
    void SetUp() override { store = makeStore(); }
};

// Whether the image holds any pixel noticeably different from its first.
bool mediaImageHasMarks(const QImage& image)
{
    // The top left pixel is the reference, so the image must have at least one pixel. The
    // comparison is exact: a difference of one step in one channel already counts as a mark.
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != first)
                return true;
    // Reached only when the whole image has one colour, which is what a face that painted nothing
    // over its background would give.
    return false;
}

} // namespace

TEST(LiveMediaWidget, LayoutByItemAndHeight)
{
    // The same text is expected in two places: as the third layout value whenever there is an
    // item, and as the second line when the item has no artist.
    const QString status = QStringLiteral("Connected");
    struct Case {
        const char* name;
        std::optional<PlayingItem> item;
        double height;
        LiveMediaWidget::Layout expected;
    };
    using L = LiveMediaWidget::Layout;
    // The heights sit on both sides of each step. At 47.9 the artwork value is 28 and there is no
    // second line, at 48 it is 36 with one, by 70 it is 48, and times need 76 because 75 still
    // gives false. A missing or zero duration turns off both the position line and its times, and
    // a missing title falls back to the prompt while the artist stays.
    const Case cases[] = {
        {"idle small", std::nullopt, 54,
         L{true, 8, QStringLiteral("Play music"), 36, 14, QStringLiteral("Play music"), 11, std::nullopt, false, false, 26}},
        {"idle large", std::nullopt, 80,
         L{true, 10, QStringLiteral("Play music"), 48, 20, QStringLiteral("Play music"), 12, std::nullopt, false, false, 30}},
        {"47.9: no second line", mediaTestItem(QStringLiteral("Song"), QStringLiteral("Band"), 200), 47.9,
         L{false, 8, status, 28, 14, QStringLiteral("Song"), 11, std::nullopt, true, false, 26}},
        {"48: artist", mediaTestItem(QStringLiteral("Song"), QStringLiteral("Band"), 200), 48,
         L{false, 8, status, 36, 14, QStringLiteral("Song"), 11, QStringLiteral("Band"), true, false, 26}},
        {"no artist: status", mediaTestItem(QStringLiteral("Song"), std::nullopt, 200), 60,
         L{false, 8, status, 36, 14, QStringLiteral("Song"), 11, status, true, false, 26}},
        {"no title", mediaTestItem(std::nullopt, QStringLiteral("Band"), std::nullopt), 60,
         L{false, 8, status, 36, 14, QStringLiteral("Play music"), 11, QStringLiteral("Band"), false, false, 26}},
        {"zero duration", mediaTestItem(QStringLiteral("Song"), QStringLiteral("Band"), 0), 70,
         L{false, 10, status, 48, 20, QStringLiteral("Song"), 12, QStringLiteral("Band"), false, false, 30}},
        {"75: no times", mediaTestItem(QStringLiteral("Song"), QStringLiteral("Band"), 200), 75,
         L{false, 10, status, 48, 20, QStringLiteral("Song"), 12, QStringLiteral("Band"), true, false, 30}},
        {"76: times", mediaTestItem(QStringLiteral("Song"), QStringLiteral("Band"), 200), 76,
         L{false, 10, status, 48, 20, QStringLiteral("Song"), 12, QStringLiteral("Band"), true, true, 30}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LiveMediaWidget::layout(c.item, status, c.height), c.expected) << c.name;
}

TEST(LiveMediaWidget, NoteTileAndSleeveCorners)
{
    struct Case {
        double size;
        double radius;
    };
    // The step lies just above 36: 36 still gives 5, while 36.5 gives 7. Both classes are checked
    // against the same number because the corners must agree whether the note tile or the sleeve
    // is drawn.
    for (const Case& c : {Case{28, 5}, Case{36, 5}, Case{36.5, 7}, Case{48, 7}}) {
        EXPECT_DOUBLE_EQ(MusicNoteTile::cornerRadius(c.size), c.radius) << c.size;
        EXPECT_DOUBLE_EQ(MusicArtworkFace::cornerRadius(c.size), c.radius) << c.size;
    }
}

TEST(LiveMediaWidget, SkipButtonsFoldWithTheWidth)
{
    struct Case {
        double width;
        double fold;
    };
    // The fold runs from 0 at 234 to 1 at 290 and is eased, not linear. For 248, t = 14 / 56 =
    // 0.25, and t * t * (3 - 2 * t) = 0.0625 * 2.5 = 0.15625. The midpoint 262 gives 0.5 either
    // way, so only the 248 row tells the easing from a straight line.
    const Case cases[] = {{100, 0}, {234, 0}, {262, 0.5}, {290, 1}, {400, 1}, {248, 0.15625}};
    for (const Case& c : cases)
        EXPECT_NEAR(MusicTransportControls::foldFactor(c.width), c.fold, 1e-9) << c.width;
    // NaN compares false with every bound, so it can slip through a plain clamp. It has to end as
    // exactly 0, the folded state, and not spread into widths.
    EXPECT_EQ(MusicTransportControls::foldFactor(std::numeric_limits<double>::quiet_NaN()), 0);

    NowPlayingService service;
    service.setItem(mediaTestItem(QStringLiteral("Song"), std::nullopt, std::nullopt));
    struct Shown {
        double width;
        bool skips;
        double frame;
    };
    // The frame is 28 times the fold factor: 262 folds to 0.5 and gives 14, 290 gives the full 28.
    for (const Shown& s : {Shown{234, false, 0}, Shown{262, true, 14}, Shown{290, true, 28}}) {
        MusicTransportControls controls(&service, s.width, 26);
        controls.resize(controls.sizeHint());
        controls.show();
        // isVisibleTo asks whether the button would show if its parent did, so the result does not
        // depend on the window system. At a fold of 0 the skip buttons must be hidden outright,
        // not merely have no width.
        EXPECT_EQ(controls.previousControl()->isVisibleTo(&controls), s.skips) << s.width;
        EXPECT_EQ(controls.nextControl()->isVisibleTo(&controls), s.skips) << s.width;
        EXPECT_DOUBLE_EQ(controls.skipFrameWidth(), s.frame) << s.width;
        // Two skip frames plus the 26 wide play button: at 262 that is 2 * 14 + 26 = 54, and at
        // 234 only the 26 remain. The hint is a whole number, so fractions round up and nothing is
        // cut off.
        EXPECT_EQ(controls.sizeHint().width(), int(std::ceil(2 * s.frame + 26))) << s.width;
        EXPECT_TRUE(controls.playPauseControl()->isVisibleTo(&controls)) << s.width;
    }
}

TEST(LiveMediaWidget, TransportButtonsSendTheirCommands)
{
    AppNotifications notifications;
    struct Case {
        const char* name;
        bool playing;
        // A pointer to the getter, not to a button, because the controls exist only once the face
        // of that case has been built.
        CircularControl* (MusicTransportControls::*button)() const;
        QString label;
        QString symbol;
        int resolved;
    };
    // The play button appears twice: with a playing item it must send 1, with a paused one 0. It
    // therefore asks for a definite state and does not send one shared toggle command.
    const Case cases[] = {
        {"previous", true, &MusicTransportControls::previousControl, QStringLiteral("Previous track"),
         QStringLiteral("backward.end.fill"), 5},
        {"next", false, &MusicTransportControls::nextControl, QStringLiteral("Next track"),
         QStringLiteral("forward.end.fill"), 4},
        {"pause", true, &MusicTransportControls::playPauseControl, QStringLiteral("Pause playback"),
         QStringLiteral("pause.fill"), 1},
        {"resume", false, &MusicTransportControls::playPauseControl, QStringLiteral("Resume playback"),
         QStringLiteral("play.fill"), 0},
    };
    for (const Case& c : cases) {
        // A new service for each case starts with an empty command list, so the comparison below
        // can demand exactly one entry. It is declared before the face, which keeps a pointer to
        // it, and so outlives it.
        NowPlayingService service;
        service.setItem(mediaTestItem(QStringLiteral("Song"), QStringLiteral("Band"), 100, c.playing));
        LiveMediaWidget face(&service, notifications, WidgetMetrics{60, 300}, 300, nullptr);
        face.resize(300, 60);
        face.show();
        ASSERT_NE(face.transport(), nullptr) << c.name;
        CircularControl* button = (face.transport()->*c.button)();
        ASSERT_NE(button, nullptr) << c.name;
        EXPECT_EQ(button->label(), c.label) << c.name;
        EXPECT_EQ(button->symbol(), c.symbol) << c.name;
        button->click();
        // Read straight after the click with no event loop in between, so the request has to be
        // recorded synchronously.
        EXPECT_EQ(service.requestedCommands(), QList<int>{c.resolved}) << c.name;

        // While a command waits for its confirmation no button acts.
        service.setCommandPending(true);
        // The whole transport is disabled, and Qt passes that state on to its child buttons. The
        // click that follows must leave the list at one entry.
        EXPECT_FALSE(face.transport()->isEnabled()) << c.name;
        (face.transport()->*c.button)()->click();
        EXPECT_EQ(service.requestedCommands().size(), 1) << c.name;
        service.setCommandPending(false);
        EXPECT_TRUE(face.transport()->isEnabled()) << c.name;
    }
}

TEST(LiveMediaWidget, IdleShowsOnlyThePromptAndTheItemBringsTheControls)
{
    AppNotifications notifications;
    NowPlayingService service;
    LiveMediaWidget face(&service, notifications, WidgetMetrics{54, 260}, 260, nullptr);
    face.resize(260, 54);
    EXPECT_EQ(face.toolTip(), QStringLiteral("Play music"));
    // Without an item the transport and the scrubber do not exist at all, so callers of these
    // getters must expect null.
    EXPECT_EQ(face.transport(), nullptr);
    EXPECT_EQ(face.scrubber(), nullptr);
    EXPECT_TRUE(face.artworkRect().isEmpty());

    service.setStatus(QStringLiteral("Playing in Firefox"));
    // The face has to rebuild during this call, since the getters are read right after it. The
    // duration of 180 is what brings the scrubber.
    service.setItem(mediaTestItem(QStringLiteral("Song"), std::nullopt, 180, true));
    EXPECT_EQ(face.toolTip(), QStringLiteral("Playing in Firefox"));
    ASSERT_NE(face.transport(), nullptr);
    EXPECT_EQ(face.transport()->playPauseControl()->symbol(), QStringLiteral("pause.fill"));
    ASSERT_NE(face.scrubber(), nullptr);
    // The face is 54 high, below the 76 that the times need, so the position line stands alone.
    EXPECT_FALSE(face.scrubber()->showTimes());
    EXPECT_EQ(face.artworkRect().size(), QSizeF(36, 36));

    // Only the playing flag differs from the item before, and that alone must change the symbol.
    service.setItem(mediaTestItem(QStringLiteral("Song"), std::nullopt, 180, false));
    EXPECT_EQ(face.transport()->playPauseControl()->symbol(), QStringLiteral("play.fill"));

    // Clearing the item takes the controls away again, so a transport or scrubber pointer fetched
    // earlier must not be used past this point.
    service.setItem(std::nullopt);
    EXPECT_EQ(face.transport(), nullptr);
    EXPECT_EQ(face.scrubber(), nullptr);
    EXPECT_EQ(face.toolTip(), QStringLiteral("Play music"));
}

TEST(LiveMediaWidget, ScrubberTimes)
{
    struct Case {
        double seconds;
        QString text;
    };
    // Seconds are cut, not rounded, so 9.9 reads 0:09. Minutes run on past an hour, so 3600 reads
    // 60:00. Negative and infinite values, which have no sensible text, read 0:00.
    const Case cases[] = {{0, QStringLiteral("0:00")},   {9.9, QStringLiteral("0:09")}, {61, QStringLiteral("1:01")},
                          {3600, QStringLiteral("60:00")}, {-5, QStringLiteral("0:00")},
                          {std::numeric_limits<double>::infinity(), QStringLiteral("0:00")}};
    for (const Case& c : cases)
        EXPECT_EQ(MusicScrubber::timeText(c.seconds), c.text) << c.seconds;
}

TEST_F(LiveMediaWidgetTest, FrameBuildsTheLiveFaceAndRoutesItsHoldToTheStore)
{
    nowPlaying.setItem(mediaTestItem(QStringLiteral("Song"), QStringLiteral("Band"), 240));
    DockWidget widget = DockWidget::create(WidgetKind::music);
    // The height of 80 is above the 76 limit, so the scrubber checked below must show its times.
    WidgetView view(*store, withSessionServices(*store, services), widget, 300, 80.0);
    view.resize(view.sizeHint());
    view.show();
    // The cast gives null for any other face class, so this also proves that a store made without
    // the preview argument gets the live face.
    auto* face = qobject_cast<LiveMediaWidget*>(view.faceView());
    ASSERT_NE(face, nullptr);
    ASSERT_NE(face->scrubber(), nullptr);
    EXPECT_TRUE(face->scrubber()->showTimes());

    EXPECT_FALSE(store->hasDockInteraction());
    // Without a position QTest presses at the centre of the widget, which is why the view was
    // sized and shown first. The press alone must start the hold, and the release must end it.
    QTest::mousePress(face->scrubber(), Qt::LeftButton);
    EXPECT_TRUE(store->hasDockInteraction());
    QTest::mouseRelease(face->scrubber(), Qt::LeftButton);
    EXPECT_FALSE(store->hasDockInteraction());

    // Taps on the face's buttons reach the one service handed in.
    face->transport()->nextControl()->click();
    // The exact list also shows that the press and release on the scrubber added no entry of their
    // own.
    EXPECT_EQ(nowPlaying.requestedCommands(), QList<int>{NowPlayingService::nextTrack});
}

// No release is ever sent here. The hold must end because the position line disappears, otherwise
// the store would go on reporting an interaction that nothing can finish.
TEST_F(LiveMediaWidgetTest, AHeldPositionLineLetsGoWhenItGoesAway)
{
    struct Case {
        const char* name;
        // Takes the owning pointer by reference so that a case can destroy the whole frame. The
        // other cases leave it alone and change the item instead.
        std::function<void(std::unique_ptr<WidgetView>&)> removeIt;
    };
    const Case cases[] = {
        {"the item ends", [this](std::unique_ptr<WidgetView>&) { nowPlaying.setItem(std::nullopt); }},
        {"the duration goes",
         [this](std::unique_ptr<WidgetView>&) {
             nowPlaying.setItem(mediaTestItem(QStringLiteral("Song"), QStringLiteral("Band"), 0));
         }},
        {"the frame is removed", [](std::unique_ptr<WidgetView>& view) { view.reset(); }},
    };
    for (const Case& c : cases) {
        // Set again for each case because the ones before leave no item, or one with a duration of
        // 0, and neither would give the new view a scrubber to press.
        nowPlaying.setItem(mediaTestItem(QStringLiteral("Song"), QStringLiteral("Band"), 240));
        auto view = std::make_unique<WidgetView>(*store, withSessionServices(*store, services), DockWidget::create(WidgetKind::music), 300, 80.0);
        // Laid out, so that the press lands on the slider's track.
        view->resize(view->sizeHint());
        view->show();
        auto* face = qobject_cast<LiveMediaWidget*>(view->faceView());
        ASSERT_NE(face, nullptr) << c.name;
        ASSERT_NE(face->scrubber(), nullptr) << c.name;
        QTest::mousePress(face->scrubber(), Qt::LeftButton);
        // Confirms that the hold really began. Without it the final check would pass even if the
        // press had missed the track.
        ASSERT_TRUE(store->hasDockInteraction()) << c.name;
        // From here on only the store may be read: the face and its scrubber may be gone, and in
        // the last case the view is null as well.
        c.removeIt(view);
        EXPECT_FALSE(store->hasDockInteraction()) << c.name;
    }
}

TEST_F(LiveMediaWidgetTest, PreviewStoreGetsTheSampleFaceThatFlipsOnlyItsFlag)
{
    std::unique_ptr<DockStore> preview = makeStore(true);
    DockWidget widget = DockWidget::create(WidgetKind::music);
    // Two frames over one store, so that a click in one can be seen to reach the other through the
    // shared flag. Both are declared after the preview store and are destroyed before it.
    WidgetView first(*preview, withSessionServices(*preview, services), widget, 300, 70.0);
    WidgetView second(*preview, withSessionServices(*preview, services), widget, 300, 70.0);
    auto* face = qobject_cast<MediaWidget*>(first.faceView());
    auto* other = qobject_cast<MediaWidget*>(second.faceView());
    ASSERT_NE(face, nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(face->toolTip(), MediaWidget::helpText);
    EXPECT_EQ(face->control()->label(), QStringLiteral("Toggle sample playback"));
    EXPECT_EQ(face->control()->symbol(), QStringLiteral("play.fill"));

    face->control()->click();
    EXPECT_TRUE(preview->mediaPlaying());
    // Every sample face of the same store follows.
    EXPECT_EQ(face->control()->symbol(), QStringLiteral("pause.fill"));
    EXPECT_EQ(other->control()->symbol(), QStringLiteral("pause.fill"));
    // The sample asks nothing of the player, even when one is handed in.
    EXPECT_TRUE(nowPlaying.requestedCommands().isEmpty());
    // Clicked on the second face this time, so the flag is shown to travel both ways and to flip
    // back.
    other->control()->click();
    EXPECT_FALSE(preview->mediaPlaying());
    EXPECT_EQ(face->control()->symbol(), QStringLiteral("play.fill"));
}

TEST(MediaWidget, LayoutByHeightAndWidth)
{
    struct Case {
        double height;
        double width;
        MediaWidget::Layout expected;
    };
    using L = MediaWidget::Layout;
    // Height and width act separately. At 48 high the fifth value needs a width of 236, and 235
    // turns it off, yet at 47 high it is off even at 300 wide. The sizes change at 70: 69 still
    // gives 36 and 26, 70 gives 48 and 30.
    const Case cases[] = {
        {47, 300, L{8, 28, 11, false, false, 26}},  {48, 236, L{8, 36, 11, true, true, 26}},
        {48, 235, L{8, 36, 11, true, false, 26}},   {69, 300, L{8, 36, 11, true, true, 26}},
        {70, 300, L{10, 48, 12, true, true, 30}},   {70, 200, L{10, 48, 12, true, false, 30}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MediaWidget::layout(c.height, c.width), c.expected) << c.height << " x " << c.width;
}

TEST(MediaWidget, SampleArtworkColours)
{
    QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
    // Starting from full transparency lets the corner row below prove that the artwork is clipped
    // there.
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before any pixel is read, so all drawing has reached
        // the image by then.
        QPainter painter(&image);
        SampleArtwork::paint(painter, QRectF(0, 0, 100, 100));
    }
    struct Case {
        const char* name;
        QPoint at;
        QColor colour;
    };
    // The colours are compared exactly, so each point has to lie well inside its shape, away from
    // smoothed edges. The corner must keep an alpha of 0.
    const Case cases[] = {
        {"sky", QPoint(20, 20), QColor(39, 70, 83)},
        {"sun", QPoint(63, 30), QColor(231, 182, 141)},
        {"hill", QPoint(50, 90), QColor(97, 128, 120)},
        {"clipped corner", QPoint(0, 0), QColor(0, 0, 0, 0)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(image.pixelColor(c.at), c.colour) << c.name;
}

TEST_F(LiveMediaWidgetTest, FacesDrawOffscreenCompactAndFull)
{
    std::unique_ptr<DockStore> preview = makeStore(true);
    // Set once for all cases. Without it the live rows would draw the idle prompt and not the
    // artwork and controls.
    nowPlaying.setItem(mediaTestItem(QStringLiteral("Song"), QStringLiteral("Band"), 240));
    struct Case {
        const char* name;
        // Borrowed from the fixture or from the local preview store, both of which outlive the
        // loop. This choice alone decides whether the live or the sample face is drawn.
        DockStore* store;
        double width;
        double height;
    };
    const Case cases[] = {
        {"live compact", store.get(), 160, 54},
        {"live full", store.get(), 300, 80},
        {"sample compact", preview.get(), 160, 54},
        {"sample full", preview.get(), 300, 80},
    };
    for (const Case& c : cases) {
        WidgetView view(*c.store, withSessionServices(*c.store, services), DockWidget::create(WidgetKind::music), c.width, c.height);
        view.resize(int(c.width), int(c.height));
        ASSERT_NE(view.faceView(), nullptr) << c.name;
        // grab renders the widget into a pixmap, so the view never has to be shown.
        const QImage picture = view.faceView()->grab().toImage();
        EXPECT_FALSE(picture.isNull()) << c.name;
        // A picture of one flat colour fails here, which catches a face that has a size but draws
        // nothing.
        EXPECT_TRUE(mediaImageHasMarks(picture)) << c.name;
    }
}
