/*
 * Checks the image codecs that live in modules: asking what a codec can do loads its module, while
 * its MIME type is known without it. With the modules built, each codec encodes a small picture,
 * which is recognised by its leading bytes and, where the codec also reads, decoded again. With an
 * empty folder the same calls answer with false, no value or a null image.
 */
#include "platform/ModuleImageCodec.h"

#include "platform/BackendModuleEntries.h"
#include "support/TestEnvironment.h"

#include <QBuffer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

QString codecsModuleFolder()
{
    return QFileInfo(testsupport::buildPath("pierlane_heif_codec")).absolutePath();
}

} // namespace

TEST(ModuleImageCodec, LoadsNothingUntilTheCodecIsAskedWhatItCanDo)
{
    ModuleImageCodec heif(QStringLiteral("image/heif"), QString::fromLatin1(ImageCodecModules::heifFileName),
                          {codecsModuleFolder()});
    EXPECT_EQ(heif.mimeType(), QStringLiteral("image/heif"));
    EXPECT_FALSE(heif.isLoaded());
    EXPECT_TRUE(heif.canWrite());
    EXPECT_TRUE(heif.isLoaded());
}

TEST(ModuleImageCodec, TheThreeCodecsWriteWhatTheyReadBackOrQtReads)
{
    const std::vector<std::unique_ptr<ImageCodec>> codecs = ModuleImageCodec::all({codecsModuleFolder()});
    ASSERT_EQ(codecs.size(), 3u);
    // The rows stand in the order in which all() returns the codecs, since the loop pairs them by
    // index. A new codec needs its row at the same place.
    struct Case {
        const char* mime;
        bool reads;
        QByteArray start;
        qsizetype at;
    };
    // HEIF and JP2 files open with a box whose first four bytes are its length, so the type that
    // marks them starts at offset 4. A GIF has its signature at offset 0.
    const Case cases[] = {
        {"image/heif", true, "ftyp", 4},
        {"image/jp2", true, "jP  ", 4},
        {"image/gif", false, "GIF8", 0},
    };
    // The sides differ, so a decoder that swapped width and height would be noticed.
    QImage picture(9, 7, QImage::Format_ARGB32);
    picture.fill(QColor(40, 160, 90));
    for (size_t i = 0; i < codecs.size(); ++i) {
        const Case& c = cases[i];
        const ImageCodec& codec = *codecs[i];
        EXPECT_EQ(codec.mimeType(), QString::fromLatin1(c.mime));
        EXPECT_EQ(codec.canRead(), c.reads) << c.mime;
        EXPECT_TRUE(codec.canWrite()) << c.mime;
        QBuffer buffer;
        buffer.open(QIODevice::ReadWrite);
        ASSERT_TRUE(codec.encode(picture, 90, &buffer)) << c.mime;
        EXPECT_EQ(buffer.data().mid(c.at, 4), c.start) << c.mime;
        if (c.reads) {
            EXPECT_EQ(codec.decode(buffer.data()).size(), QSize(9, 7)) << c.mime;
        }
    }
}

TEST(ModuleImageCodec, WithoutTheModuleACodecNeitherReadsNorWrites)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ModuleImageCodec module(QStringLiteral("image/heif"), QString::fromLatin1(ImageCodecModules::heifFileName),
                            {folder.path()});
    // The questions go through the ImageCodec interface, as callers holding any codec would ask
    // them; isLoaded() is asked of the module codec itself.
    const ImageCodec& heif = module;
    EXPECT_FALSE(heif.canRead());
    EXPECT_FALSE(heif.canWrite());
    EXPECT_FALSE(heif.probe("anything").has_value());
    EXPECT_TRUE(heif.decode("anything").isNull());
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    EXPECT_FALSE(heif.encode(QImage(4, 4, QImage::Format_RGB32), 90, &buffer));
    EXPECT_FALSE(module.isLoaded());
}
