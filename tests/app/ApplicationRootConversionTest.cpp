// The application root owns the one image front, the PDF pages and the one
// conversion service; over in-memory backends they are Qt's image plugins
// alone and a PDF renderer that knows no file.

#include "app/ApplicationRoot.h"
#include "app/support/TestApplication.h"
#include "platform/PdfPageRenderer.h"
#include "tools/conversion/FileConversionService.h"
#include "tools/conversion/ImageCodecs.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::testsupport;

// Builds whole application roots through TestApplication and checks two things: the list of
// formats the converter offers, and one real conversion from PNG to JPEG on disk. The first test
// compares the reported capabilities with a list derived from the format enumeration. The second
// sends a request through the root's own service and waits for its future.
TEST(ApplicationRootConversionTest, WithoutThePlatformsCodecsTheConverterOffersQtsFormatsAndPdf)
{
    TestApplication application;
    QList<FileConversionCapability> expected;
    for (FileConversionFormat format : allCases<FileConversionFormat>()) {
        // The two flags give, for example, heic false and false, gif true and false, and jpeg true
        // and true.
        const bool beyondQt = format == FileConversionFormat::heic || format == FileConversionFormat::jpeg2000;
        // Qt reads GIF but cannot write it.
        expected.append({format, !beyondQt, !beyondQt && format != FileConversionFormat::gif});
    }
    EXPECT_EQ(FileConversionCapability::current(application.root().imageCodecs()), expected);
    EXPECT_EQ(application.root().pdfPages().open("%PDF-1.7 anything").status, PdfOpenResult::Status::malformed);
}

TEST(ApplicationRootConversionTest, TheRootsServiceConvertsACopyIntoAFolder)
{
    TestApplication application;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QImage image(12, 8, QImage::Format_ARGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(folder.filePath(QStringLiteral("red.png"))));
    const FileConversionRequest request{
        QUrl::fromLocalFile(folder.filePath(QStringLiteral("red.png"))), FileConversionFormat::jpeg,
        FileConversionRequest::Destination::directory(QUrl::fromLocalFile(folder.path())), {}};
    QFuture<FileConversionService::Outcome> future = application.root().conversion().convert(request);
    // Blocks this thread without running an event loop, so the conversion has to finish without
    // events delivered here.
    future.waitForFinished();
    ASSERT_TRUE(std::holds_alternative<FileConversionResult>(future.result()));
    // Source and output share one folder, and the new name is the source's base name plus
    // "-converted": red.png becomes red-converted.jpg.
    EXPECT_EQ(std::get<FileConversionResult>(future.result()).output,
              QUrl::fromLocalFile(folder.filePath(QStringLiteral("red-converted.jpg"))));
    EXPECT_TRUE(QFile::exists(folder.filePath(QStringLiteral("red-converted.jpg"))));
}
