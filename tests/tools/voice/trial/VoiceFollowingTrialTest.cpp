// Voice following end to end on this machine: a sound server of the test's
// own whose default microphone hears a null output's monitor, the US English
// model installed through the model store from the speech package, and
// espeak-ng's reading of the script played into that output by paplay. The
// followed position must reach the script's end.

#include "tools/voice/ScriptDocument.h"
#include "tools/voice/ScriptModelStore.h"
#include "tools/voice/ScriptModelSecurity.h"
#include "tools/voice/ScriptVoiceService.h"

#include "platform/memory/MemoryUserDefaults.h"
#include "tools/voice/trial/VoiceTrialSupport.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

using voicetrial::readScript;

TEST(VoiceFollowingTrial, TheFollowedPositionReachesTheEndOfAReadScript)
{
    voicetrial::ListeningServer listening;
    ASSERT_TRUE(listening.ready());
    testsupport::PrivateSoundServer& server = listening.server;

    // The model, installed as the picker's Download does it.
    MemoryUserDefaults defaults;
    ScriptModelStore models(defaults);
    models.download(ScriptModelTier::better);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !models.downloading().has_value(); }, 60'000));
    ASSERT_EQ(models.error(), std::nullopt);
    ASSERT_TRUE(models.installed().contains(ScriptModelTier::better));

    QTemporaryDir temp;
    const QString wave = voicetrial::readingWave(temp.path());
    ASSERT_FALSE(wave.isEmpty());

    voicetrial::FollowingVoice following(server.address(), models.security());
    ScriptVoiceService& voice = *following.service;

    int position = 0;
    std::optional<ScriptVoiceState> state;
    voice.start(models.selected(), readScript, [&](const ScriptVoiceEvent& event) {
        if (event.kind() == ScriptVoiceEvent::Case::progress)
            position = std::max(position, event.words());
        if (event.kind() == ScriptVoiceEvent::Case::state)
            state = event.state();
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return state && *state != ScriptVoiceState::loading(); }, 30'000));
    ASSERT_EQ(*state, ScriptVoiceState::listening()) << qPrintable(state->description());

    QProcess play;
    ASSERT_TRUE(voicetrial::playReading(play, server, wave));
    ASSERT_TRUE(QTest::qWaitFor([&] { return play.state() == QProcess::NotRunning; }, 120'000));
    const int words = int(ScriptDocument(readScript).words.size());
    EXPECT_TRUE(QTest::qWaitFor([&] { return position >= words - 2; }, 10'000))
        << "followed to word " << position << " of " << words;
    EXPECT_EQ(*state, ScriptVoiceState::listening());

    // The sound server going away ends the session with the changed input.
    server.stop();
    EXPECT_TRUE(QTest::qWaitFor([&] { return state && *state != ScriptVoiceState::listening(); }, 10'000));
    EXPECT_EQ(*state, ScriptVoiceState::failed(message(ScriptVoiceError::inputChanged)));
    EXPECT_GE(position, words - 2);
}

} // namespace
