/*
 * Checks speech recognition through a module loaded on the first question put to it. Answers
 * arrive through callbacks that store into optionals, which keeps "never called" apart from an
 * answer of false. Without the module, the callbacks still run, with a refusal or an error.
 */
#include "platform/ModuleSpeechRecognizer.h"

#include "support/TestEnvironment.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

using namespace pierlane;

namespace {

QString speechModuleFolder()
{
    return QFileInfo(testsupport::buildPath("pierlane_speech_recognizer")).absolutePath();
}

TEST(ModuleSpeechRecognizer, LoadsNothingBeforeTheFirstQuestion)
{
    ModuleSpeechRecognizer recognizer({speechModuleFolder()});
    EXPECT_FALSE(recognizer.isLoaded());
}

TEST(ModuleSpeechRecognizer, TheFirstQuestionLoadsTheModuleWhichKnowsUsEnglishOnly)
{
    ModuleSpeechRecognizer recognizer({speechModuleFolder()});
    EXPECT_TRUE(recognizer.isAvailable(QStringLiteral("en-US")));
    EXPECT_TRUE(recognizer.isLoaded());
    EXPECT_FALSE(recognizer.isAvailable(QStringLiteral("fr-FR")));
    std::optional<bool> authorized;
    recognizer.requestAuthorization([&](bool answer) { authorized = answer; });
    // Nothing waits between the request and this check, so the callback has to run before
    // requestAuthorization() returns.
    EXPECT_EQ(authorized, true);
}

TEST(ModuleSpeechRecognizer, WithoutTheModuleNoLanguageIsAvailableAndTasksFail)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ModuleSpeechRecognizer recognizer({folder.path()});
    EXPECT_FALSE(recognizer.isAvailable(QStringLiteral("en-US")));
    std::optional<bool> authorized;
    recognizer.requestAuthorization([&](bool answer) { authorized = answer; });
    EXPECT_EQ(authorized, false);
    std::optional<SpeechRecognitionResult> result;
    auto task = recognizer.recognitionTask(folder.filePath(QStringLiteral("audio.wav")), QStringLiteral("en-US"),
        [&](const SpeechRecognitionResult& r) { result = r; });
    // Even without the module the caller gets a task object, not null, and the failure has already
    // been delivered to the callback by the time recognitionTask() returns.
    ASSERT_TRUE(task);
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->isFinal);
    EXPECT_FALSE(result->words);
    EXPECT_EQ(result->error, QStringLiteral("No speech recogniser is available."));
}

} // namespace
