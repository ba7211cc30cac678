// Live sound through the voice-capture module: nothing is mapped before the
// first open, the module's sound-server streams answer once loaded, and
// without the module a source is refused in words.
#include "platform/ModuleSoundInput.h"

#include "support/TestEnvironment.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

QString soundModuleFolder()
{
    return QFileInfo(testsupport::buildPath("pierlane_voice_capture")).absolutePath();
}

} // namespace

TEST(ModuleSoundInput, LoadsNothingBeforeTheFirstOpen)
{
    ModuleSoundInput input({soundModuleFolder()});
    EXPECT_FALSE(input.isLoaded());
}

TEST(ModuleSoundInput, TheFirstOpenLoadsTheModuleWhoseStreamsAnswer)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // No sound server answers at this address: the module's own words.
    testsupport::ScopedEnvironment server("PULSE_SERVER", ("unix:" + folder.filePath("none")).toUtf8());
    ModuleSoundInput input({soundModuleFolder()});
    QString failure;
    EXPECT_EQ(input.open(QStringLiteral("tone_mic"), {}, QStringLiteral("Test"), [](const MediaAudioBuffer&, double) {},
                         &failure),
              nullptr);
    EXPECT_TRUE(input.isLoaded());
    EXPECT_EQ(failure, QStringLiteral("The sound input “tone_mic” could not be opened: Connection refused"));
}

TEST(ModuleSoundInput, WithoutTheModuleASourceIsRefusedInWords)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ModuleSoundInput input({folder.path()});
    struct Case {
        QString source;
        QString failure;
    };
    const Case cases[] = {
        {QStringLiteral("alsa_input.usb"),
         QStringLiteral("The sound input “alsa_input.usb” could not be opened: the sound support is not installed.")},
        {SoundInput::defaultMicrophone,
         QStringLiteral("The sound input “default microphone” could not be opened: the sound support is not "
                        "installed.")},
    };
    for (const Case& c : cases) {
        QString failure;
        EXPECT_EQ(input.open(c.source, {}, QStringLiteral("Test"), [](const MediaAudioBuffer&, double) {}, &failure),
                  nullptr);
        EXPECT_EQ(failure, c.failure);
    }
    EXPECT_FALSE(input.isLoaded());
}
