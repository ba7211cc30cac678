// The bench the editing model's tests share: scripted panels answer later
// and in order, and a fresh model is empty.

#include "recorder/editing/VideoEditModelFixture.h"

#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::test;

namespace {

class VideoEditBench : public testing::Test, protected VideoEditModelFixture {};

} // namespace

TEST_F(VideoEditBench, ScriptedPanelsAnswerLaterInTheOrderScripted)
{
    // One save answer is scripted but two save panels are opened below. The first gets a.mp4 and
    // the second, with nothing left for it, gets no URL.
    panels().answerNextSave(urlOf(QStringLiteral("a.mp4")));
    panels().answerNextQuestion(2);
    std::vector<QString> answers;
    panels().chooseSaveFile({}, [&](std::optional<QUrl> url) { answers.push_back(url ? url->fileName() : "none"); });
    panels().chooseSaveFile({}, [&](std::optional<QUrl> url) { answers.push_back(url ? url->fileName() : "none"); });
    panels().ask({}, [&](std::optional<int> button) { answers.push_back(QString::number(button.value_or(-1))); });
    // No callback may run inside the call that opened its panel, so code under test cannot come to
    // depend on an immediate answer.
    EXPECT_TRUE(answers.empty());
    ASSERT_TRUE(waitFor([&] { return answers.size() == 3; }));
    EXPECT_EQ(answers, (std::vector<QString>{"a.mp4", "none", "2"}));
    // A panel that was answered with nothing still counts as a request.
    EXPECT_EQ(panels().requests().size(), 3u);
}

TEST_F(VideoEditBench, AHeldPanelAnswersNoneWhenCancelled)
{
    panels().holdNext();
    // The outer optional tells whether the callback ran at all and the inner one what it was
    // given. A cancelled panel is therefore a full outer value holding an empty inner one.
    std::optional<std::optional<QUrl>> answer;
    panels().chooseOpenFile({}, [&](std::optional<QUrl> url) { answer = url; });
    EXPECT_TRUE(panels().isHolding());
    spin(20);
    EXPECT_FALSE(answer.has_value());
    panels().cancel();
    ASSERT_TRUE(waitFor([&] { return answer.has_value(); }));
    EXPECT_FALSE(answer->has_value());
}

TEST_F(VideoEditBench, AFreshModelIsAnEmptyEditor)
{
    const VideoEditModel& edited = model();
    EXPECT_FALSE(edited.source().has_value());
    EXPECT_EQ(edited.duration(), 0);
    EXPECT_FALSE(edited.isBusy());
    // With no take there is no picture to measure, so the model reports this fixed ratio.
    EXPECT_EQ(edited.aspectRatio(), 1.6);
    EXPECT_TRUE(waitUntilIdle());
}

TEST_F(VideoEditBench, TakesAreDeclaredInTheReaderAndOnDisk)
{
    const QUrl take = addTake(QStringLiteral("take.mp4"), Take().lasting(4).sized(640, 360));
    EXPECT_TRUE(QFileInfo::exists(take.toLocalFile()));
    const auto asset = reader().loadAsset(take.toLocalFile());
    EXPECT_EQ(asset->duration(), MediaTime::fromRational(4, 1));
    ASSERT_EQ(asset->tracks(MediaType::video).size(), 1u);
    EXPECT_EQ(asset->tracks(MediaType::video).front().naturalSize, QSizeF(640, 360));
    EXPECT_TRUE(asset->hasAudio());
    const QUrl webcam = addWebcam(take);
    // The companion's name is the take's name without its extension, followed by -webcam.mp4.
    EXPECT_EQ(webcam.fileName(), QStringLiteral("take-webcam.mp4"));
    EXPECT_FALSE(reader().loadAsset(webcam.toLocalFile())->hasAudio());
}
