/*
 * Checks RecorderFrameCache by counting how often the callback that makes a picture runs. Three
 * ways in are tested apart: picture() keeps the last eight keys, wholeFramePicture() keeps one,
 * and framePicture() hands out memory that goes round again once no copy holds it. ask() runs a
 * list of keys through the first and returns those that had to be made. Each table case starts
 * from a new cache, fills it with `first` and judges only what `then` makes.
 */
#include "recorder/render/RecorderFrameCache.h"

#include "FrameProbes.h"

#include <gtest/gtest.h>

#include <QStringList>

using namespace pierlane;
using namespace pierlane::frameprobes;

namespace {

// Asks the cache for each key in turn; a key's picture is one pixel whose
// red is the key's letter, so a picture kept for another key shows. Returns
// the keys that were made.
QStringList ask(RecorderFrameCache& cache, const QStringList& keys, const QStringList& made = {})
{
    QStringList making = made;
    for (const QString& key : keys) {
        // The callback records the key only when the cache has nothing for it, so the list shows
        // the misses, in order.
        const QImage picture = cache.picture(key.toUtf8(), [&] {
            making.append(key);
            return filled(1, 1, QColor(key.at(0).unicode(), 0, 0));
        });
        EXPECT_EQ(qRed(picture.pixel(0, 0)), key.at(0).unicode()) << key.toStdString();
    }
    return making;
}

} // namespace

TEST(RecorderFrameCache, MakesEachPictureOnceWhileItIsAmongTheLastEight)
{
    struct Case {
        const char* name;
        QStringList first, then;
        QStringList madeThen;
    };
    const QStringList eight{"a", "b", "c", "d", "e", "f", "g", "h"};
    // After eight keys a ninth drops the one asked for longest ago. With a to h and then i, b is
    // still there but a has to be made. Asking for a again before i renews it, so b is the one
    // dropped.
    const std::vector<Case> cases{
        {"the same key again", {"a"}, {"a"}, {}},
        {"another key", {"a"}, {"b"}, {"b"}},
        {"eight keys are all kept", eight, eight, {}},
        {"a ninth pushes out the oldest", eight + QStringList{"i"}, {"b", "a"}, {"a"}},
        {"a key asked for again is kept longest", eight + QStringList{"a", "i"}, {"a", "b"}, {"b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecorderFrameCache cache;
        ask(cache, c.first);
        EXPECT_EQ(ask(cache, c.then), c.madeThen);
    }
}

TEST(RecorderFrameCache, ANullPictureIsNotKept)
{
    RecorderFrameCache cache;
    int made = 0;
    const auto nothing = [&] {
        ++made;
        return QImage();
    };
    EXPECT_TRUE(cache.picture("shadow", nothing).isNull());
    // Keeping the null picture would answer this second call without running the callback, and the
    // count would stay at 1.
    EXPECT_TRUE(cache.picture("shadow", nothing).isNull());
    EXPECT_EQ(made, 2);
}

TEST(RecorderFrameCache, KeepsOnlyTheLatestWholeFramePicture)
{
    struct Case {
        const char* name;
        QStringList first, then;
        QStringList madeThen;
    };
    const std::vector<Case> cases{
        {"the same key again", {"a"}, {"a"}, {}},
        {"another key", {"a"}, {"b"}, {"b"}},
        {"the key before the latest is made again", {"a", "b"}, {"a"}, {"a"}},
        {"asked for in turn, each is made each time", {"a", "b"}, {"a", "b", "a"}, {"a", "b", "a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecorderFrameCache cache;
        QStringList made;
        const auto askWhole = [&](const QStringList& keys) {
            // Cleared on each round, so only the keys made in the second are compared.
            made.clear();
            for (const QString& key : keys) {
                const QImage picture = cache.wholeFramePicture(key.toUtf8(), [&] {
                    made.append(key);
                    return filled(1, 1, QColor(key.at(0).unicode(), 0, 0));
                });
                EXPECT_EQ(qRed(picture.pixel(0, 0)), key.at(0).unicode()) << key.toStdString();
            }
        };
        askWhole(c.first);
        askWhole(c.then);
        EXPECT_EQ(made, c.madeThen);
    }
}

TEST(RecorderFrameCache, AWholeFramePictureLeavesTheSmallPicturesKept)
{
    RecorderFrameCache cache;
    ask(cache, {"a", "b"});
    cache.wholeFramePicture("c", [] { return filled(1, 1, Qt::red); });
    EXPECT_EQ(ask(cache, {"a", "b"}), QStringList());
}

TEST(RecorderFrameCache, AFramesMemoryGoesToTheNextFrameOnceItsPictureIsGone)
{
    RecorderFrameCache cache;
    QImage first = cache.framePicture(QSize(64, 36), QImage::Format_ARGB32_Premultiplied);
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first.size(), QSize(64, 36));
    EXPECT_EQ(first.format(), QImage::Format_ARGB32_Premultiplied);
    first.fill(Qt::red);
    const uchar* firstMemory = first.constBits();
    // While a copy holds it, the memory is nobody else's.
    QImage held = first;
    // The two images share one buffer; emptying the first leaves `held` as its last owner.
    first = QImage();
    QImage second = cache.framePicture(QSize(64, 36), QImage::Format_ARGB32_Premultiplied);
    ASSERT_FALSE(second.isNull());
    EXPECT_NE(second.constBits(), firstMemory);
    second.fill(Qt::blue);
    EXPECT_EQ(held.pixel(10, 10), qRgb(255, 0, 0));
    // Once the last copy is gone, the next frame is drawn into it.
    held = QImage();
    // `second` still holds its own buffer, so the one just given back is the one expected here.
    const QImage third = cache.framePicture(QSize(64, 36), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(third.constBits(), firstMemory);
    // A frame of another size gets memory of its size.
    QImage larger = cache.framePicture(QSize(640, 360), QImage::Format_RGB32);
    ASSERT_FALSE(larger.isNull());
    larger.fill(Qt::green);
    EXPECT_EQ(larger.pixel(639, 359), qRgb(0, 255, 0));
    // Rows of 640 pixels of 4 bytes follow each other without padding.
    EXPECT_EQ(larger.bytesPerLine(), 640 * 4);
}

TEST(RecorderFrameCache, AFramePictureOutlivesItsCache)
{
    QImage kept;
    {
        RecorderFrameCache cache;
        kept = cache.framePicture(QSize(32, 18), QImage::Format_RGB32);
        ASSERT_FALSE(kept.isNull());
    }
    // Writes after the cache is destroyed, so the memory must not have gone with it.
    kept.fill(Qt::yellow);
    EXPECT_EQ(kept.pixel(31, 17), qRgb(255, 255, 0));
}
