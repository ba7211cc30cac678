/*
 * Pins the fixed strings, sizes and folders of the voice model tiers, and how voice states compare
 * and describe themselves. No model file, recogniser or event loop takes part: the folder test
 * only builds paths. It does so through a static data folder override, which it has to clear
 * before it ends.
 */
#include "tools/voice/ScriptModelTier.h"
#include "tools/voice/ScriptVoiceEvent.h"

#include "platform/DataFolder.h"

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

TEST(ScriptModelTier, RawValuesNamesAndSizeLabels)
{
    struct Case {
        ScriptModelTier tier;
        const char* raw;
        const char* name;
        const char* label;
    };
    const Case cases[] = {
        {ScriptModelTier::good, "good", "Good", "45 MB"},
        // The speech package's model with its dictionary, 9,880,081 bytes.
        {ScriptModelTier::better, "better", "Better", "10 MB"},
        {ScriptModelTier::best, "best", "Best", "269 MB"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ScriptModelTiers::rawValue(c.tier), QLatin1String(c.raw));
        EXPECT_EQ(ScriptModelTiers::displayName(c.tier), QLatin1String(c.name));
        EXPECT_EQ(ScriptModelTiers::sizeLabel(c.tier), QLatin1String(c.label));
        EXPECT_EQ(ScriptModelTiers::fromRawValue(QLatin1String(c.raw)), c.tier);
    }
    // Parsing is exact: another case, a trailing space or no text at all gives no tier, not the
    // nearest one.
    for (const char* other : {"Good", "BEST", "", "better "})
        EXPECT_EQ(ScriptModelTiers::fromRawValue(QLatin1String(other)), std::nullopt) << other;
}

TEST(ScriptModelTier, FoldersAreSiblingsUnderSpeechModels)
{
    DataFolder::setOverride(QStringLiteral("/data/PierLane"));
    EXPECT_EQ(ScriptModelTiers::directory(ScriptModelTier::good), QStringLiteral("/data/PierLane/SpeechModels/good"));
    EXPECT_EQ(ScriptModelTiers::directory(ScriptModelTier::better),
              QStringLiteral("/data/PierLane/SpeechModels/better"));
    EXPECT_EQ(ScriptModelTiers::directory(ScriptModelTier::best), QStringLiteral("/data/PierLane/SpeechModels/best"));
    // An override of nullopt stands for having no data folder, so no path can be built. That is
    // still an override, which is why clearOverride follows.
    DataFolder::setOverride(std::nullopt);
    EXPECT_EQ(ScriptModelTiers::directory(ScriptModelTier::good), std::nullopt);
    DataFolder::clearOverride();
}

TEST(ScriptVoiceState, ComparesByCaseAndText)
{
    EXPECT_EQ(ScriptVoiceState::idle(), ScriptVoiceState());
    EXPECT_NE(ScriptVoiceState::failed(QStringLiteral("a")), ScriptVoiceState::failed(QStringLiteral("b")));
    EXPECT_EQ(ScriptVoiceState::failed(QStringLiteral("a")), ScriptVoiceState::failed(QStringLiteral("a")));
    EXPECT_TRUE(ScriptVoiceState::loading().isRunning());
    EXPECT_TRUE(ScriptVoiceState::listening().isRunning());
    // The case alone decides whether a state is running, so a failure without any sentence still
    // counts as stopped.
    EXPECT_FALSE(ScriptVoiceState::failed(QString()).isRunning());
    EXPECT_EQ(ScriptVoiceState::failed(QStringLiteral("No.")).description(), QStringLiteral("failed(\"No.\")"));
    EXPECT_EQ(message(ScriptVoiceError::modelMissing),
              QStringLiteral("Choose and download a voice model in the script editor first."));
}

} // namespace
