/*
 * Checks text recognition through a module that is loaded by the first performed request or by
 * prepare(). Pictures of a word are drawn here and read back. The tests also cover the thread
 * limit that constructing a recognizer puts into the process's environment, and what a request
 * reports when the module is absent or the request was cancelled.
 */
#include "platform/ModuleTextRecognizer.h"

#include "support/TestEnvironment.h"

#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

QString recognizerModuleFolder()
{
    return QFileInfo(testsupport::buildPath("pierlane_text_recognizer")).absolutePath();
}

// Draws the word in black on white, 40 pixels high, using a font file loaded by path so that the
// picture does not depend on the desktop's default font. If the file cannot be loaded the family
// list is empty, and value(0) gives a default name where at(0) would be out of range.
QImage wordPicture(const QString& word)
{
    const int id =
        QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    QFont font(QFontDatabase::applicationFontFamilies(id).value(0));
    font.setPixelSize(40);
    QImage image(400, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QRect(20, 20, 360, 60), Qt::AlignLeft | Qt::AlignVCenter, word);
    return image;
}

TEST(ModuleTextRecognizer, LimitsTheRecognitionThreadsToOneUnlessALimitIsSet)
{
    const QByteArray before = qgetenv("OMP_THREAD_LIMIT");
    // qgetenv() gives an empty array both for an unset variable and for an empty one, so this flag
    // is needed to restore the right state at the end.
    const bool wasSet = qEnvironmentVariableIsSet("OMP_THREAD_LIMIT");
    struct Case {
        const char* name;
        // nullopt removes the variable, while an empty array sets it to nothing; both have to end
        // up as "1".
        std::optional<QByteArray> given;
        QByteArray expected;
    };
    const Case cases[] = {
        {"unset", std::nullopt, "1"},
        {"empty", QByteArray(), "1"},
        {"the user's limit", QByteArray("3"), "3"},
    };
    for (const Case& c : cases) {
        if (c.given)
            qputenv("OMP_THREAD_LIMIT", *c.given);
        else
            qunsetenv("OMP_THREAD_LIMIT");
        ModuleTextRecognizer recognizer({recognizerModuleFolder()});
        // No request has been made yet, so the constructor itself must set the limit. A value the
        // user chose, such as 3, is left as it is.
        EXPECT_EQ(qgetenv("OMP_THREAD_LIMIT"), c.expected) << c.name;
    }
    // The environment belongs to the whole process, so a limit left behind would reach the tests
    // that run later.
    if (wasSet)
        qputenv("OMP_THREAD_LIMIT", before);
    else
        qunsetenv("OMP_THREAD_LIMIT");
}

TEST(ModuleTextRecognizer, LoadsNothingBeforeTheFirstRequest)
{
    ModuleTextRecognizer recognizer({recognizerModuleFolder()});
    EXPECT_FALSE(recognizer.isLoaded());
}

TEST(ModuleTextRecognizer, TheFirstRequestLoadsTheModuleWhichReadsThePicture)
{
    ModuleTextRecognizer recognizer({recognizerModuleFolder()});
    const TextRecognitionResult result = recognizer.createRequest({})->perform(wordPicture(QStringLiteral("BEACON")));
    EXPECT_TRUE(recognizer.isLoaded());
    ASSERT_EQ(result.status, TextRecognitionResult::Status::succeeded) << result.errorDescription.toStdString();
    ASSERT_EQ(result.observations.size(), 1);
    EXPECT_EQ(result.observations.at(0).text, QStringLiteral("BEACON"));
}

TEST(ModuleTextRecognizer, PreparingLoadsTheModule)
{
    ModuleTextRecognizer recognizer({recognizerModuleFolder()});
    recognizer.prepare({});
    EXPECT_TRUE(recognizer.isLoaded());
}

TEST(ModuleTextRecognizer, WithoutTheModuleEveryRequestFailsAndSaysWhy)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ModuleTextRecognizer recognizer({folder.path()});
    const TextRecognitionResult result = recognizer.createRequest({})->perform(wordPicture(QStringLiteral("BEACON")));
    EXPECT_EQ(result.status, TextRecognitionResult::Status::failed);
    EXPECT_EQ(result.errorDescription, QStringLiteral("Text recognition is not available."));
    EXPECT_FALSE(recognizer.isLoaded());
    // Preparing without the module does nothing visible: it neither fails loudly nor marks the
    // module as loaded.
    recognizer.prepare({});
    EXPECT_FALSE(recognizer.isLoaded());
    // Cancelled, it says so rather than failing.
    auto request = recognizer.createRequest({});
    request->cancel();
    // Cancelling comes before perform(), and its status wins over the missing module's failure.
    EXPECT_EQ(request->perform(wordPicture(QStringLiteral("BEACON"))).status,
              TextRecognitionResult::Status::cancelled);
}

} // namespace
