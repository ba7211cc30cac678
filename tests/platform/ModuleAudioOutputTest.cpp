// The preview's sound through the voice-capture module: nothing is mapped
// before the first start, the module's output answers once loaded, and
// without the module a start is refused in words.
#include "platform/ModuleAudioOutput.h"

#include "support/TestEnvironment.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

QString outputModuleFolder()
{
    return QFileInfo(testsupport::buildPath("pierlane_voice_capture")).absolutePath();
}

} // namespace

TEST(ModuleAudioOutput, TheFirstStartLoadsTheModuleWhoseOutputAnswers)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // No sound server answers at this address: the module's own words.
    testsupport::ScopedEnvironment server("PULSE_SERVER", ("unix:" + folder.filePath("none")).toUtf8());
    ModuleAudioOutput output({outputModuleFolder()});
    EXPECT_FALSE(output.isLoaded());
    EXPECT_FALSE(output.start({48000, 2}));
    EXPECT_TRUE(output.isLoaded());
    EXPECT_EQ(output.errorString(), QStringLiteral("Connection refused"));
    EXPECT_EQ(output.playedFrames(), 0);
}

TEST(ModuleAudioOutput, WithoutTheModuleAStartIsRefusedInWords)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ModuleAudioOutput output({folder.path()});
    EXPECT_FALSE(output.start({48000, 2}));
    EXPECT_EQ(output.errorString(), QStringLiteral("The sound support is not installed."));
    const float samples[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    output.write(samples, 2);
    EXPECT_EQ(output.writtenFrames(), 0);
}
