// The default output and the microphone's read through the sound server's
// module, without a sound server: nothing is loaded before the first
// question, the first read asks for the module on the next turn of the event
// loop, and without the module the output reads as absent and no capture
// source is found. The module's answers over a real server are tested with
// the server (platform/audio).
#include "platform/ModuleAudioDevices.h"
#include "platform/ModuleCaptureSources.h"

#include "support/TestEnvironment.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pierlane;
using pierlane::testsupport::waitUntil;

namespace {

QString soundServerModuleFolder()
{
    return QFileInfo(testsupport::buildPath("pierlane_sound_server")).absolutePath();
}

// An address where no sound server listens.
QString noSoundServerAt(const QTemporaryDir& folder)
{
    return QStringLiteral("unix:") + folder.filePath(QStringLiteral("no-server"));
}

} // namespace

TEST(ModuleAudioDevices, LoadsNothingBeforeTheOutputIsAskedAbout)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ModuleAudioDevices audio(noSoundServerAt(folder), {soundServerModuleFolder()});
    testsupport::spinFor(50);
    EXPECT_FALSE(audio.isLoaded());
}

TEST(ModuleAudioDevices, TheFirstReadLoadsTheModuleOnTheNextTurnOfTheLoop)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ModuleAudioDevices audio(noSoundServerAt(folder), {soundServerModuleFolder()});
    QSignalSpy changed(&audio, &AudioDevices::changed);
    // The read does not wait for the loader: nothing is known yet.
    EXPECT_EQ(audio.defaultOutput(), AudioOutputReading{});
    EXPECT_FALSE(audio.ready());
    EXPECT_FALSE(audio.isLoaded());
    ASSERT_TRUE(waitUntil([&] { return audio.isLoaded(); }));
    // The module's backend soon knows that no server answers, and says so
    // through the proxy.
    ASSERT_TRUE(waitUntil([&] { return audio.ready() && !changed.isEmpty(); }, 10000));
    EXPECT_EQ(audio.defaultOutput(), AudioOutputReading{});
    EXPECT_FALSE(audio.setVolume(1, 0, 0.5));
    EXPECT_FALSE(audio.setMuted(1, true));
}

TEST(ModuleAudioDevices, AWriteBeforeTheModuleFailsAndLoadsIt)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ModuleAudioDevices audio(noSoundServerAt(folder), {soundServerModuleFolder()});
    EXPECT_FALSE(audio.setMuted(1, true));
    EXPECT_TRUE(waitUntil([&] { return audio.isLoaded(); }));
}

TEST(ModuleAudioDevices, LoadMakesTheBackendAtOnce)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ModuleAudioDevices audio(noSoundServerAt(folder), {soundServerModuleFolder()});
    audio.load();
    EXPECT_TRUE(audio.isLoaded());
}

TEST(ModuleAudioDevices, WithoutTheModuleTheOutputIsAbsent)
{
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    ModuleAudioDevices audio(QString(), {empty.path()});
    QSignalSpy changed(&audio, &AudioDevices::changed);
    EXPECT_FALSE(audio.ready());
    // Once the module is known to be missing the reading is final, and the
    // change says so once.
    ASSERT_TRUE(waitUntil([&] { return audio.ready(); }));
    EXPECT_EQ(changed.size(), 1);
    EXPECT_FALSE(audio.isLoaded());
    EXPECT_EQ(audio.defaultOutput(), AudioOutputReading{});
    EXPECT_FALSE(audio.setVolume(1, 0, 0.5));
    EXPECT_FALSE(audio.setMuted(1, true));
    // Nothing is tried again.
    testsupport::spinFor(50);
    EXPECT_EQ(changed.size(), 1);
}

TEST(ModuleCaptureSources, LoadsNothingBeforeTheFirstRead)
{
    const ModuleCaptureSources read({soundServerModuleFolder()});
    const ModuleCaptureSources copy = read;
    EXPECT_FALSE(read.isLoaded());
    EXPECT_FALSE(copy.isLoaded());
}

TEST(ModuleCaptureSources, TheFirstReadLoadsTheModuleForEveryCopy)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const ModuleCaptureSources read({soundServerModuleFolder()});
    const ModuleCaptureSources copy = read;
    // No server answers there: no capture source, but the module was asked.
    EXPECT_FALSE(read(noSoundServerAt(folder), std::chrono::milliseconds(2000)));
    EXPECT_TRUE(read.isLoaded());
    EXPECT_TRUE(copy.isLoaded());
}

TEST(ModuleCaptureSources, WithoutTheModuleNoCaptureSourceIsFound)
{
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    const ModuleCaptureSources read({empty.path()});
    EXPECT_FALSE(read(QString(), std::chrono::milliseconds(2000)));
    EXPECT_FALSE(read.isLoaded());
}
