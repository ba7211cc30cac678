// What stands in the album sleeve of the two media faces, read back from a
// grab of each face: the sample face shows its drawn sample artwork, the
// live face the track's artwork, and a track without artwork the dark note
// tile (the placeholder record belongs to other views and never shows here).
#include "widgets/LiveMediaWidget.h"
#include "widgets/AreaWidgetServices.h"
#include "widgets/MediaWidget.h"

#include "dock/model/DockStore.h"
#include "dock/model/DockStoreTestFixture.h"
#include "music/NowPlayingService.h"
#include "widgets/kit/MusicArtworkFace.h"
#include "widgets/kit/WidgetStyle.h"
#include "widgets/WidgetView.h"

#include <QImage>

#include <gtest/gtest.h>

#include <optional>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

class MediaArtworkSleeveTest : public DockStoreFixture {};

// The face of a music widget, grabbed, with the sleeve's place in it.
struct SleeveGrab {
    QImage picture;
    QRect sleeve;
};

template <typename Face>
std::optional<SleeveGrab> grabSleeve(DockStore& store, NowPlayingService& nowPlaying, double width, double height)
{
    WidgetView view(store, withSessionServices(store, WidgetServices{nullptr, &nowPlaying}), DockWidget::create(WidgetKind::music), width, height);
    view.resize(int(width), int(height));
    auto* face = qobject_cast<Face*>(view.faceView());
    if (!face)
        return std::nullopt;
    const QRect sleeve = face->artworkRect().toAlignedRect();
    if (sleeve.isEmpty())
        return std::nullopt;
    return SleeveGrab{face->grab().toImage().convertToFormat(QImage::Format_ARGB32), sleeve};
}

// The pixel at a fraction of the sleeve's side from its top-left corner.
QColor sleevePixel(const SleeveGrab& grab, double fx, double fy)
{
    return grab.picture.pixelColor(grab.sleeve.left() + int(grab.sleeve.width() * fx),
                                   grab.sleeve.top() + int(grab.sleeve.height() * fy));
}

// Whether any pixel of the sleeve has the colour (within one step a channel).
bool sleeveHolds(const SleeveGrab& grab, const QColor& colour)
{
    for (int y = grab.sleeve.top(); y <= grab.sleeve.bottom(); ++y) {
        for (int x = grab.sleeve.left(); x <= grab.sleeve.right(); ++x) {
            const QColor pixel = grab.picture.pixelColor(x, y);
            if (pixel.alpha() == 255 && std::abs(pixel.red() - colour.red()) <= 1
                && std::abs(pixel.green() - colour.green()) <= 1 && std::abs(pixel.blue() - colour.blue()) <= 1)
                return true;
        }
    }
    return false;
}

PlayingItem sleeveTestItem()
{
    PlayingItem item;
    item.title = QStringLiteral("Tide");
    item.artist = QStringLiteral("Harbour");
    item.playing = true;
    return item;
}

} // namespace

TEST_F(MediaArtworkSleeveTest, EachFaceShowsWhatItsSleeveHolds)
{
    const QColor artworkColour(200, 30, 90);
    QImage artwork(64, 64, QImage::Format_ARGB32);
    artwork.fill(artworkColour);
    struct Case {
        const char* name;
        bool preview;
        bool withArtwork;
        double height;
        QColor nearCorner; // at a fifth of the sleeve from its top-left corner
    };
    const Case cases[] = {
        {"sample face, compact", true, false, 54, QColor(39, 70, 83)},
        {"sample face, full", true, false, 80, QColor(39, 70, 83)},
        {"live face with artwork", false, true, 80, artworkColour},
        {"live face without artwork, compact", false, false, 54, WidgetStyle::inner()},
        {"live face without artwork, full", false, false, 80, WidgetStyle::inner()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<DockStore> store = makeStore(c.preview);
        NowPlayingService nowPlaying;
        std::optional<SleeveGrab> grab;
        if (c.preview) {
            grab = grabSleeve<MediaWidget>(*store, nowPlaying, 300, c.height);
        } else {
            nowPlaying.setItem(sleeveTestItem());
            nowPlaying.setArtwork(c.withArtwork ? artwork : QImage());
            grab = grabSleeve<LiveMediaWidget>(*store, nowPlaying, 300, c.height);
        }
        ASSERT_TRUE(grab.has_value());
        EXPECT_EQ(sleevePixel(*grab, 0.2, 0.2), c.nearCorner);
        // Never the placeholder record's dark body or its spindle hole.
        EXPECT_FALSE(sleeveHolds(*grab, MissingMusicArtwork::recordColour()));
    }
}
