/*
 * Checks the bot avatar from its geometry up to the widget, and then the press effect used on
 * buttons. The layout tests compare computed rectangles and colours, while the view tests grab the
 * widget and sample pixels at points derived from that same geometry. A view asks the cache for a
 * picture under its session's identity and draws the bot until a decodable answer arrives through
 * the event loop, so tests process events before they expect a picture. Loaders written in the
 * tests stand in for real loading and count or hold back the answers.
 */
#include "agents/AgentBotAvatarCache.h"
#include "agents/AgentBotIdentity.h"
#include "agents/views/AgentActivityPressStyle.h"
#include "agents/views/AgentBotAvatarView.h"
#include "settings/SettingsTestSupport.h"
#include "support/TestEnvironment.h"
#include "widgets/kit/AccessibilityHiding.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QPushButton>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

// The row id is the same for every session made here, so two avatars can differ only through the
// provider, the session ID and the optional agent ID.
AgentActivitySession avatarSession(TokenUsageProvider provider, const QString& sessionID,
                                   std::optional<QString> agentID = {})
{
    AgentActivitySession session;
    session.id = QStringLiteral("row");
    session.provider = provider;
    session.sessionID = sessionID;
    session.agentID = std::move(agentID);
    return session;
}

QByteArray solidPng(const QColor& colour, int side)
{
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    // The buffer writes straight into the byte array, which is therefore complete once save()
    // returns.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Compares channel by channel and also demands a nearly opaque pixel. With the default tolerance
// of 2, red 228 matches 230, but a pixel with alpha 252 fails whatever its colour.
bool near(QRgb pixel, const QColor& colour, int tolerance = 2)
{
    return std::abs(qRed(pixel) - colour.red()) <= tolerance && std::abs(qGreen(pixel) - colour.green()) <= tolerance
        && std::abs(qBlue(pixel) - colour.blue()) <= tolerance && qAlpha(pixel) >= 255 - tolerance;
}

// The expected edges are products of decimal fractions, so exact equality would fail on
// floating-point rounding.
void expectRect(const QRectF& actual, const QRectF& expected)
{
    EXPECT_NEAR(actual.x(), expected.x(), 1e-9);
    EXPECT_NEAR(actual.y(), expected.y(), 1e-9);
    EXPECT_NEAR(actual.width(), expected.width(), 1e-9);
    EXPECT_NEAR(actual.height(), expected.height(), 1e-9);
}

// A cache whose loader answers every key with `bytes` and counts its calls.
struct AnsweringCache {
    // The loader captures this, so the object has to stay where it was built; a copy or move would
    // leave the lambda pointing at the old one. It answers before it returns, so any delay a test
    // sees before the picture shows comes from the cache or the view.
    explicit AnsweringCache(QByteArray bytes)
        : picture(std::move(bytes))
        , cache(32, {}, [this](const QString&, AgentBotAvatarCache::LoadDone done) {
            ++calls;
            done(AgentBotAvatarCache::Load::picture(picture));
        })
    {
    }
    // Declared ahead of the cache because members are destroyed in reverse order: the picture and
    // the counter that the loader uses are still alive while the cache is torn down.
    QByteArray picture;
    int calls = 0;
    AgentBotAvatarCache cache;
};

} // namespace

TEST(AgentBotDrawing, PlacesTheSixShapesByTheShorterSide)
{
    struct Case {
        const char* label;
        QSizeF canvas;
        int variant;
        // The unit for every shape, equal to the shorter side of the canvas. Only the background
        // follows the canvas itself.
        double s;
        double eyeHeight; // fraction of s
    };
    const std::vector<Case> cases{
        {"square, variant 0", {100, 100}, 0, 100, 0.12},
        {"square, variant 1: narrow eyes", {100, 100}, 1, 100, 0.07},
        {"square, variant 2", {100, 100}, 2, 100, 0.12},
        {"wider than tall takes the height", {200, 50}, 1, 50, 0.07},
        {"taller than wide takes the width", {40, 90}, 0, 40, 0.12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const AgentBotDrawing d = AgentBotDrawing::layout(c.canvas, 0.5, c.variant);
        const double s = c.s;
        // On the 200 × 50 canvas s is 50, so the background is 200 × 50 while the head is 32 ×
        // 27.5 at (9, 12). The shapes are measured from the top left corner and are not centred
        // along the longer side.
        expectRect(d.background, QRectF(QPointF(0, 0), c.canvas));
        expectRect(d.head, QRectF(0.18 * s, 0.24 * s, 0.64 * s, 0.55 * s));
        EXPECT_NEAR(d.headRadius, 0.16 * s, 1e-9);
        // Both eyes start at 0.43 s in every variant; the variant changes just their height, so
        // narrow eyes end at 0.50 s and the others at 0.55 s.
        expectRect(d.leftEye, QRectF(0.34 * s, 0.43 * s, 0.09 * s, c.eyeHeight * s));
        expectRect(d.rightEye, QRectF(0.57 * s, 0.43 * s, 0.09 * s, c.eyeHeight * s));
        EXPECT_NEAR(d.eyeRadius, 0.04 * s, 1e-9);
        expectRect(d.mouth, QRectF(0.41 * s, 0.64 * s, 0.18 * s, 0.035 * s));
        EXPECT_NEAR(d.mouthRadius, 0.015 * s, 1e-9);
        expectRect(d.antenna, QRectF(0.45 * s, 0.11 * s, 0.1 * s, 0.1 * s));
    }
}

TEST(AgentBotDrawing, ColourIsTheHueAtSaturation048AndBrightness09)
{
    // Brightness 0.9 is 229.5 of 255; saturation 0.48 leaves 0.52 of it.
    struct Case {
        const char* label;
        double hue;
        QColor colour;
    };
    // The low channel is 229.5 × 0.52 = 119.3, giving 119. Hue 1.0 must land on the same red as
    // 0.0.
    const std::vector<Case> cases{
        {"red", 0.0, QColor(230, 119, 119)},
        {"green", 1.0 / 3, QColor(119, 230, 119)},
        {"blue", 2.0 / 3, QColor(119, 119, 230)},
        {"all the way round is red", 1.0, QColor(230, 119, 119)},
        {"yellow", 1.0 / 6, QColor(230, 230, 119)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const QColor colour = AgentBotDrawing::layout({64, 64}, c.hue, 0).colour;
        // One step of tolerance, because 229.5 may end up as 229 or 230 depending on how the
        // conversion rounds.
        EXPECT_NEAR(colour.red(), c.colour.red(), 1);
        EXPECT_NEAR(colour.green(), c.colour.green(), 1);
        EXPECT_NEAR(colour.blue(), c.colour.blue(), 1);
        EXPECT_EQ(colour.alpha(), 255);
    }
}

TEST(AgentBotAvatarView, DrawsTheSessionsBotInItsHueWithItsEyes)
{
    struct Case {
        const char* label;
        AgentActivitySession session;
        // Divided by 255 this gives the hue: 0x4f is 79, so the hue is about 0.31, a green.
        int firstByte; // of the identity's digest
        bool narrowEyes;
    };
    // The first two rows share the session ID and differ in provider, yet expect different bytes,
    // so the provider is part of the identity. The third has a non-ASCII ID, whose digest depends
    // on how the text is encoded.
    const std::vector<Case> cases{
        {"claude abc: variant 1", avatarSession(TokenUsageProvider::claude, QStringLiteral("abc")), 0x4f, true},
        {"codex abc: variant 0", avatarSession(TokenUsageProvider::codex, QStringLiteral("abc")), 0xba, false},
        {"claude a\u00f1: variant 2", avatarSession(TokenUsageProvider::claude, QStringLiteral("a\u00f1")), 0x5b,
         false},
    };
    // Declared before the strip so that it outlives the views the strip owns, which hold a pointer
    // to it.
    AgentBotAvatarCache cache;
    QWidget strip;
    auto* layout = new QHBoxLayout(&strip);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        AgentBotAvatarView view(c.session, 100, true, &cache);
        view.show();
        EXPECT_FALSE(view.showsPicture());
        EXPECT_TRUE(isHiddenFromAccessibility(&view));
        const QImage image = view.grab().toImage();
        // The sample points below assume one pixel per point. At a scale factor of 2 the grab
        // would be 200 × 200 and they would all hit the wrong places.
        ASSERT_EQ(image.size(), QSize(100, 100));
        const QColor colour = QColor::fromHsvF(float(c.firstByte / 255.0), 0.48f, 0.9f);
        // Inside the head, away from the eyes and mouth.
        EXPECT_TRUE(near(image.pixel(25, 35), colour)) << QColor(image.pixel(25, 35)).name().toStdString();
        // The eyes' upper part is black in every variant; below 0.50 s only
        // the tall eyes reach.
        EXPECT_TRUE(near(image.pixel(38, 45), Qt::black));
        // At side 100 the narrow eyes cover rows 43 to 50 and the tall ones 43 to 55, so row 53
        // shows the head's colour in one case and black in the other. Columns 38 and 61 lie inside
        // the left and right eye.
        EXPECT_TRUE(near(image.pixel(38, 53), c.narrowEyes ? colour : QColor(Qt::black)));
        EXPECT_TRUE(near(image.pixel(61, 53), c.narrowEyes ? colour : QColor(Qt::black)));
        // The mouth, and the antenna light above the head.
        EXPECT_TRUE(near(image.pixel(50, 65), Qt::black));
        // The middle of the antenna light, which spans 45 to 55 across and 11 to 21 down.
        EXPECT_TRUE(near(image.pixel(50, 16), colour));
        // The corner is cut off by the rounded clip.
        EXPECT_EQ(qAlpha(image.pixel(1, 1)), 0);
        // The background between the head and the edge is the colour at 0.18.
        const QRgb wash = image.pixel(8, 50);
        // 0.18 × 255 is 45.9, so about 46. Column 8 is well left of the head, which starts at 18.
        EXPECT_NEAR(qAlpha(wash), 46, 2);
        // A second view for the combined snapshot. The strip is its parent and deletes it, unlike
        // the local view above.
        layout->addWidget(new AgentBotAvatarView(c.session, 64, true, &cache, &strip));
    }
    strip.show();
    saveSnapshot(strip.grab().toImage(), QStringLiteral("agent-bot-avatars.png"));
}

TEST(AgentBotAvatarView, ShowsTheCachesPictureOnlyWhileVisibleAndDecodable)
{
    const QColor orange(250, 140, 20);
    const AgentActivitySession session = avatarSession(TokenUsageProvider::claude, QStringLiteral("abc"));

    struct Case {
        const char* label;
        QByteArray bytes;
        bool visible;
        bool picture;
        int calls;
    };
    // The first 33 bytes of a PNG are its 8-byte signature and the 25-byte header chunk, so the
    // cut picture looks like a PNG but has no image data. The loader is still called once for it,
    // and the view falls back to the bot.
    const std::vector<Case> cases{
        {"a decodable picture", solidPng(orange, 32), true, true, 1},
        {"accepted bytes that do not decode", solidPng(orange, 32).left(33), true, false, 1},
        {"not visible: the cache is not asked", solidPng(orange, 32), false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        AnsweringCache answering(c.bytes);
        AgentBotAvatarView view(session, 40, c.visible, &answering.cache);
        view.show();
        // The answer reaches the view through the event loop, even though this loader replies at
        // once.
        QCoreApplication::processEvents();
        EXPECT_EQ(answering.calls, c.calls);
        EXPECT_EQ(view.showsPicture(), c.picture);
        const QImage image = view.grab().toImage();
        // The centre pixel separates the two outcomes: without a picture it falls on the head,
        // between the eyes and above the mouth, and this session's hue is green rather than
        // orange.
        EXPECT_EQ(near(image.pixel(20, 20), orange), c.picture);
    }
}

TEST(AgentBotAvatarView, AsksAgainOnlyWhenTheKeyOrVisibilityChanges)
{
    const QColor orange(250, 140, 20);
    AnsweringCache answering(solidPng(orange, 16));
    const AgentActivitySession session = avatarSession(TokenUsageProvider::claude, QStringLiteral("abc"));
    AgentBotAvatarView view(session, 40, true, &answering.cache);
    QCoreApplication::processEvents();
    // The lookup starts from the constructor's visible flag; the widget itself is not shown in
    // this test.
    EXPECT_EQ(answering.calls, 1);
    EXPECT_TRUE(view.showsPicture());

    // The same identity: nothing asked, the picture stays.
    AgentActivitySession renamed = session;
    renamed.projectName = QStringLiteral("PierLane");
    view.setSession(renamed);
    // Checked before any events are processed, so the picture must survive the change without a
    // gap. The project name is not part of the key.
    EXPECT_TRUE(view.showsPicture());

    // Hidden: the picture goes and the bot is drawn.
    view.setAvatarVisible(false);
    EXPECT_FALSE(view.showsPicture());
    // Shown again: the cache answers from what it stored.
    view.setAvatarVisible(true);
    QCoreApplication::processEvents();
    EXPECT_TRUE(view.showsPicture());
    // Still the single load from construction: neither the renamed session nor hiding and showing
    // again reached the loader.
    EXPECT_EQ(answering.calls, 1);

    // Another agent of the session: a new key, asked for, and until the
    // cache answers the bot is drawn.
    AgentActivitySession sub = session;
    sub.agentID = QStringLiteral("sub-1");
    view.setSession(sub);
    // The old picture has to go within setSession itself, or the sub-agent would briefly wear the
    // main session's face.
    EXPECT_FALSE(view.showsPicture());
    QCoreApplication::processEvents();
    EXPECT_TRUE(view.showsPicture());
    EXPECT_EQ(answering.calls, 2);
}

TEST(AgentBotAvatarView, AReplacedLookupIsNeverShown)
{
    // A loader whose loads end when the test says.
    std::vector<AgentBotAvatarCache::LoadDone> pending;
    // Holds each completion callback instead of calling it, which lets the test finish a load
    // after the view has moved on to another session.
    AgentBotAvatarCache cache(32, {}, [&](const QString&, AgentBotAvatarCache::LoadDone done) {
        pending.push_back(std::move(done));
    });
    const AgentActivitySession first = avatarSession(TokenUsageProvider::claude, QStringLiteral("abc"));
    AgentActivitySession second = first;
    second.agentID = QStringLiteral("sub-1");
    AgentBotAvatarView view(first, 40, true, &cache);
    view.setSession(second);
    // Both loads must be waiting before either is finished; otherwise front() and back() could be
    // the same callback. It also shows that replacing the session does not stop the second request
    // from being made while the first is open.
    ASSERT_EQ(pending.size(), 2u);
    // The first, replaced lookup ends: nothing shows.
    pending.front()(AgentBotAvatarCache::Load::picture(solidPng(Qt::red, 8)));
    QCoreApplication::processEvents();
    EXPECT_FALSE(view.showsPicture());
    pending.back()(AgentBotAvatarCache::Load::picture(solidPng(Qt::blue, 8)));
    QCoreApplication::processEvents();
    EXPECT_TRUE(view.showsPicture());
    // Blue proves that the second answer is on screen, where showsPicture() alone could not tell
    // it from the late red one.
    EXPECT_TRUE(near(view.grab().toImage().pixel(20, 20), Qt::blue));
}

TEST(AgentActivityPressStyle, ShrinksAndFadesWhilePressedAndOnlyFadesWithReduceMotion)
{
    struct Case {
        const char* label;
        bool pressed;
        bool reduceMotion;
        double scale;
        double opacity;
    };
    // Reduce motion takes away the shrinking but keeps the fade, so a press still gives visible
    // feedback.
    const std::vector<Case> cases{
        {"pressed", true, false, 0.98, 0.8},
        {"pressed, reduce motion", true, true, 1.0, 0.8},
        {"released", false, false, 1.0, 1.0},
        {"released, reduce motion", false, true, 1.0, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const AgentActivityPressStyle::Look look = AgentActivityPressStyle::look(c.pressed, c.reduceMotion);
        EXPECT_DOUBLE_EQ(look.scale, c.scale);
        EXPECT_DOUBLE_EQ(look.opacity, c.opacity);

        // On a button: with reduce motion the look is there at once,
        // otherwise it eases there.
        QPushButton button(QStringLiteral("Open"));
        AgentActivityPressStyle* style = AgentActivityPressStyle::apply(&button, c.reduceMotion);
        button.resize(120, 32);
        button.show();
        if (c.pressed) {
            // setDown() changes the button's state without emitting pressed(), so the style has to
            // be told separately on the next line.
            button.setDown(true);
            style->setPressed(true);
        }
        // Easing is expected just for a press with motion allowed. The released rows were never
        // pressed and stay at rest.
        EXPECT_EQ(style->isAnimating(), c.pressed && !c.reduceMotion);
        if (style->isAnimating()) {
            // Right after the press the scale still has its resting value; a jump to 0.98 would
            // show here.
            EXPECT_DOUBLE_EQ(style->current().scale, 1.0) << "jumped without easing";
            EXPECT_TRUE(waitUntil([&] { return !style->isAnimating(); }, 2000));
        }
        // Exact comparison also holds after easing, because the animation must end on the target
        // look and not merely near it.
        EXPECT_DOUBLE_EQ(style->current().scale, c.scale);
        EXPECT_DOUBLE_EQ(style->current().opacity, c.opacity);
    }
}

TEST(AgentActivityPressStyle, FollowsTheButtonsPressAndRelease)
{
    QPushButton button(QStringLiteral("Reply"));
    // Reduce motion is on so that each look applies at once and can be checked right after the
    // signal, without waiting for an animation.
    AgentActivityPressStyle* style = AgentActivityPressStyle::apply(&button, true);
    button.resize(120, 32);
    button.show();
    const QImage before = button.grab().toImage();
    // Emitting the signal alone leaves the button's own down state untouched, so what is tested is
    // the style's connection to it.
    emit button.pressed();
    EXPECT_TRUE(style->isPressed());
    EXPECT_DOUBLE_EQ(style->current().opacity, 0.8);
    emit button.released();
    EXPECT_FALSE(style->isPressed());
    EXPECT_DOUBLE_EQ(style->current().opacity, 1.0);
    // The style is installed as the button's graphics effect, and a widget owns its effect: it
    // goes away with the button and must not be deleted by the caller.
    EXPECT_EQ(button.graphicsEffect(), style);
    // The first image was also taken with the effect installed, so this checks that a press and
    // release leave no trace, not that the effect is invisible at rest.
    EXPECT_EQ(button.grab().toImage(), before);
}
