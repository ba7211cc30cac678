// Voice following as a new user meets it: the model downloaded from the
// picker's card (which copies it from the speech package), a sound server of
// the test's own whose default microphone hears a null output's monitor,
// espeak-ng's reading played into that output. Taking the microphone away
// mid-reading (its module unloaded) must end the session with the
// changed-microphone sentence and keep the place reached.

#include "tools/voice/ScriptDocument.h"
#include "tools/voice/ScriptModelStore.h"
#include "tools/voice/ScriptModelSecurity.h"
#include "tools/voice/ScriptVoiceService.h"
#include "tools/voice/views/ScriptModelPicker.h"

#include "platform/memory/MemoryUserDefaults.h"
#include "tools/voice/trial/VoiceTrialSupport.h"
#include "widgets/kit/DeskToolActionStyle.h"

#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

using voicetrial::readScript;

TEST(VoicePickerTrial, APickedModelFollowsTheReadingAndAnUnloadedMicrophoneKeepsThePlace)
{
    voicetrial::ListeningServer listening;
    ASSERT_TRUE(listening.ready());
    testsupport::PrivateSoundServer& server = listening.server;
    const QString module = listening.microphoneModule;

    // The picker's card for the middle model: Download, then it is in use.
    MemoryUserDefaults defaults;
    ScriptModelStore models(defaults);
    ScriptModelPicker picker(models, QColor::fromRgbF(0.64f, 0.89f, 0.79f));
    picker.resize(520, 640);
    picker.show();
    const ScriptModelPicker::Card& card = picker.card(ScriptModelTier::better);
    ASSERT_TRUE(card.action->isEnabled());
    card.action->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return models.installed().contains(ScriptModelTier::better); }, 60'000))
        << qPrintable(picker.errorLine()->text());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !models.downloading().has_value(); }, 10'000));
    EXPECT_EQ(models.error(), std::nullopt);
    if (models.selected() != ScriptModelTier::better)
        card.action->click();
    ASSERT_EQ(models.selected(), ScriptModelTier::better);

    QTemporaryDir temp;
    const QString wave = voicetrial::readingWave(temp.path());
    ASSERT_FALSE(wave.isEmpty());

    voicetrial::FollowingVoice following(server.address(), models.security());
    ScriptVoiceService& voice = *following.service;

    int position = 0;
    int progressAfterFailure = -1;
    std::optional<ScriptVoiceState> state;
    voice.start(models.selected(), readScript, [&](const ScriptVoiceEvent& event) {
        if (event.kind() == ScriptVoiceEvent::Case::progress) {
            position = std::max(position, event.words());
            if (state && state->kind() == ScriptVoiceState::Case::failed)
                progressAfterFailure = event.words();
        }
        if (event.kind() == ScriptVoiceEvent::Case::state)
            state = event.state();
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return state && *state != ScriptVoiceState::loading(); }, 30'000));
    ASSERT_EQ(*state, ScriptVoiceState::listening()) << qPrintable(state->description());

    QProcess play;
    ASSERT_TRUE(voicetrial::playReading(play, server, wave));
    // Some way into the reading, the microphone goes away.
    const int words = int(ScriptDocument(readScript).words.size());
    ASSERT_TRUE(QTest::qWaitFor([&] { return position >= words / 3; }, 120'000))
        << "followed to word " << position << " of " << words;
    ASSERT_TRUE(server.run({QStringLiteral("unload-module"), module}));
    const int reached = position;

    EXPECT_TRUE(QTest::qWaitFor([&] { return state && *state != ScriptVoiceState::listening(); }, 10'000))
        << "the session went on after its microphone was unloaded";
    EXPECT_EQ(*state, ScriptVoiceState::failed(message(ScriptVoiceError::inputChanged)));
    EXPECT_GE(position, reached) << "the place is kept";
    EXPECT_EQ(progressAfterFailure, -1) << "nothing moves the place after the failure";
    play.kill();
    play.waitForFinished(5'000);
}

} // namespace
