// The media chooser, the canvas background, the inspectors' text limit, and
// how a busy editor (a panel open) refuses scene and layer edits.

#include "recorder/editing/VideoEditModel.h"
#include "recorder/editing/VideoEditModelFixture.h"

#include <gtest/gtest.h>

namespace pierlane {
namespace {

using Purpose = VideoEditModel::MediaPurpose;

// The editor starts without any scene here, so what these tests change must work before a take is
// opened.
class VideoEditMediaChooserTest : public testing::Test, protected test::VideoEditModelFixture {};

struct PanelCase {
    const char* name;
    Purpose purpose;
    // Compared as an ordered list, so the background's pictures have to come before its videos.
    QStringList mimeTypes;
};

class VideoEditMediaPanelTest : public testing::TestWithParam<PanelCase>, protected test::VideoEditModelFixture {};

TEST_P(VideoEditMediaPanelTest, OffersOneFileOfThePurposesKindAndBlocksTheEditorWhileOpen)
{
    const PanelCase& c = GetParam();
    const RecorderRenderOptions before = model().renderOptions();
    // Keeps the panel open until answerHeld, so that the state in between can be looked at.
    panels().holdNext();
    model().chooseMedia(c.purpose);

    // Stops here when no request came, since the lines below index the first one.
    ASSERT_EQ(panels().requests().size(), 1u);
    EXPECT_EQ(panels().requests()[0].kind, test::ScriptedVideoEditPanels::Kind::open);
    EXPECT_EQ(panels().requests()[0].file.mimeTypes, c.mimeTypes);
    EXPECT_TRUE(model().choosingDestination());
    EXPECT_TRUE(model().isBusy());

    // A second chooser while one is open shows nothing.
    model().chooseMedia(Purpose::audio);
    EXPECT_EQ(panels().requests().size(), 1u);

    // Cancelled: not busy any more, nothing changed.
    panels().answerHeld(std::nullopt);
    // The cancel may reach the model later than the call, hence the wait before the state is
    // compared.
    ASSERT_TRUE(waitFor([&] { return !model().choosingDestination(); }));
    EXPECT_EQ(model().renderOptions(), before);
    EXPECT_TRUE(model().clips().empty());
    EXPECT_FALSE(model().error().has_value());
}

INSTANTIATE_TEST_SUITE_P(
    Purposes, VideoEditMediaPanelTest,
    testing::Values(PanelCase{"Scene", Purpose::scene, {QStringLiteral("video/*")}},
                    PanelCase{"Annotation", Purpose::annotation, {QStringLiteral("image/*")}},
                    PanelCase{"Audio", Purpose::audio, {QStringLiteral("audio/*")}},
                    PanelCase{"Webcam", Purpose::webcam, {QStringLiteral("video/*")}},
                    PanelCase{"Background", Purpose::background,
                              {QStringLiteral("image/*"), QStringLiteral("video/*")}}),
    [](const testing::TestParamInfo<PanelCase>& info) { return std::string(info.param.name); });

TEST_F(VideoEditMediaChooserTest, WithoutPanelsTheChooserEndsAtOnce)
{
    // Taken away before the chooser is asked for. The state is then read without a wait, so the
    // chooser must give up inside the call instead of staying busy for an answer that cannot come.
    services().panels = nullptr;
    model().chooseMedia(Purpose::background);
    EXPECT_FALSE(model().choosingDestination());
    EXPECT_FALSE(model().renderOptions().frameStyle.mediaURL.has_value());
}

TEST_F(VideoEditMediaChooserTest, AChosenBackgroundBecomesTheCanvasBackground)
{
    const QUrl picture = urlOf(QStringLiteral("backdrop.png"));
    panels().answerNextOpen(picture);
    model().chooseMedia(Purpose::background);
    ASSERT_TRUE(waitFor([&] { return model().renderOptions().frameStyle.mediaURL.has_value(); }));
    EXPECT_FALSE(model().choosingDestination());
    EXPECT_EQ(model().renderOptions().frameStyle.mediaURL, picture);
    // The media URL alone is not enough: the background kind has to switch to image with it.
    EXPECT_EQ(model().renderOptions().frameStyle.background, RecorderFrameStyle::Background::image);
}

TEST_F(VideoEditMediaChooserTest, TheBackgroundsKindFollowsTheFilesType)
{
    struct Case {
        QString name;
        QByteArray content; // none: no file at all
        RecorderFrameStyle::Background kind;
    };
    // The contents do not match the movie and photo names, so a kind of video shows that the name
    // was enough, even for an empty file. A known type that is neither, such as plain text, counts
    // as a picture like an unknown one.
    const std::vector<Case> cases{
        {QStringLiteral("loop.mp4"), "not really a movie", RecorderFrameStyle::Background::video},
        {QStringLiteral("loop.webm"), "", RecorderFrameStyle::Background::video},
        {QStringLiteral("photo.jpg"), "not really a photo", RecorderFrameStyle::Background::image},
        // A type nothing can be told of is taken for a picture.
        {QStringLiteral("mystery"), QByteArray("\x01\x02\x03\x04", 4), RecorderFrameStyle::Background::image},
        {QStringLiteral("notes.txt"), "plain words", RecorderFrameStyle::Background::image},
    };
    // One model serves all rounds, so the step from loop.webm to photo.jpg also shows that the
    // kind goes back from video to image.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        QFile file(pathOf(c.name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.content);
        // Closing writes out the buffered bytes before the model is given the file.
        file.close();
        model().setBackgroundMedia(urlOf(c.name));
        EXPECT_EQ(model().renderOptions().frameStyle.mediaURL, urlOf(c.name));
        EXPECT_EQ(model().renderOptions().frameStyle.background, c.kind);
    }
}

TEST_F(VideoEditMediaChooserTest, ABusyEditorRefusesSceneAndLayerEditsWithoutAWord)
{
    panels().holdNext();
    model().chooseMedia(Purpose::scene);
    ASSERT_TRUE(model().isBusy());

    const QUuid someScene = QUuid::createUuid();
    model().removeScene(someScene);
    model().moveScene(someScene, 0);
    model().setSceneSpeed(someScene, 2);
    model().trimScene(someScene, 0, 1);
    // Would be refused with a sentence in an idle editor; here not even that may appear.
    model().editScenes([] { return std::vector<RecorderClip>{}; });
    model().appendScene(urlOf(QStringLiteral("more.mp4")));
    model().addZoomRegion();
    model().addAnnotation(RecorderAnnotation::Kind::text);
    model().importCompanion(urlOf(QStringLiteral("music.wav")), Purpose::audio);
    EXPECT_FALSE(model().error().has_value());
    EXPECT_FALSE(model().loading());
    EXPECT_TRUE(model().zoomRegions().empty());
    EXPECT_TRUE(model().renderOptions().annotations.empty());

    // Once the panel is gone the same edit is tried, and refused for what
    // it is: there is no scene to remove.
    panels().answerHeld(std::nullopt);
    // Without this wait the edit could still meet a busy editor and be dropped in silence again.
    ASSERT_TRUE(waitFor([&] { return !model().isBusy(); }));
    model().removeScene(someScene);
    EXPECT_EQ(model().error(), QStringLiteral("Add a scene to build a timeline."));
}

TEST_F(VideoEditMediaChooserTest, AnEditReturningNoSceneIsRefusedWithItsSentence)
{
    // The editor is idle, and the empty result is what is refused, with another sentence than the
    // one for removing a scene from an editor that has none.
    model().editScenes([] { return std::vector<RecorderClip>{}; });
    EXPECT_EQ(model().error(), QStringLiteral("Keep at least one scene in the project."));
}

TEST(VideoEditLayerTextTest, InspectorTextsHoldAtMost2048BytesOfUtf8)
{
    struct Case {
        QString text;
        bool fits;
    };
    // The cases stand on both sides of the limit, which is inclusive and counts encoded bytes, not
    // characters: 1,025 letters of two bytes make 2,050 and are refused, though 2,048 letters of
    // one byte fit.
    const std::vector<Case> cases{
        {QString(), true},
        {QString(2048, QLatin1Char('a')), true},
        {QString(2049, QLatin1Char('a')), false},
        // Two bytes each: 1,024 fit, 1,025 do not.
        {QString(1024, QChar(0x00E9)), true},
        {QString(1025, QChar(0x00E9)), false},
        // Three bytes each: 682 make 2,046, 683 make 2,049.
        {QString(682, QChar(0x20AC)), true},
        {QString(683, QChar(0x20AC)), false},
        // Four bytes each, as surrogate pairs: 512 make 2,048.
        {QString::fromUcs4(std::u32string(512, U'\U0001F600').c_str(), 512), true},
        {QString::fromUcs4(std::u32string(513, U'\U0001F600').c_str(), 513), false},
    };
    for (const Case& c : cases) {
        // size() counts UTF-16 units, so the case of 513 surrogate pairs is traced as 1026.
        SCOPED_TRACE(c.text.size());
        EXPECT_EQ(VideoEditModel::layerTextFits(c.text), c.fits);
    }
}

} // namespace
} // namespace pierlane
