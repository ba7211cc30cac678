/*
 * Checks that an audio stretcher comes from a module loaded on demand: the object starts unloaded,
 * create() loads the module from the given folder, and an empty folder gives a null stretcher and
 * leaves it unloaded.
 */
#include "platform/ModuleMediaAudioTimeStretch.h"

#include "support/TestEnvironment.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

QString stretchModuleFolder()
{
    return QFileInfo(testsupport::buildPath("pierlane_media_encoder")).absolutePath();
}

TEST(ModuleMediaAudioTimeStretch, TheFirstStretcherLoadsTheModuleWhichHalvesTheLength)
{
    ModuleMediaAudioTimeStretch stretch({stretchModuleFolder()});
    EXPECT_FALSE(stretch.isLoaded());
    auto stretcher = stretch.create(48000, 1, 2.0);
    ASSERT_TRUE(stretcher);
    EXPECT_TRUE(stretch.isLoaded());
    const std::vector<float> silence(48000, 0.0f);
    std::vector<float> output = stretcher->process(silence.data(), 48000);
    const auto rest = stretcher->finish();
    output.insert(output.end(), rest.begin(), rest.end());
    // Rate 2.0 turns 48000 samples into about 24000; the tolerance of 0.03 s allows 1440 either
    // way. The samples held back until finish() count towards the length.
    EXPECT_NEAR(double(output.size()) / 48000, 0.5, 0.03);
}

TEST(ModuleMediaAudioTimeStretch, WithoutTheModuleNoStretcherIsMade)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ModuleMediaAudioTimeStretch stretch({folder.path()});
    EXPECT_FALSE(stretch.create(48000, 2, 2.0));
    EXPECT_FALSE(stretch.isLoaded());
}

} // namespace
