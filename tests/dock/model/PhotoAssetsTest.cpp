/*
 * Runs PhotoAssets against real files in a temporary directory and checks both the returned value
 * and what is left on disk. Import tests write a source picture under "chosen", import it into a
 * separate photo folder, and expect either a PhotoAsset holding PNG bytes or a PhotoImportFailure
 * that leaves nothing behind. Removal tests start from a folder already filled with copies and
 * look-alikes, and check that only an unneeded regular copy disappears. The remaining tests need
 * no disk: they pin down the file name form, on which removal depends, and the error sentences.
 */
#include "dock/model/PhotoAssets.h"

#include "dock/model/PhotoFixtures.h"
#include "foundation/Json.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace pierlane {
namespace {

using namespace testsupport;

// Keeps the user's files ("chosen") and the stored copies ("PierLane/Photos") in separate
// subfolders of one scratch directory, so a count of the photo folder's entries never includes a
// source picture.
class PhotoAssetsTest : public ::testing::Test {
protected:
    // Qt replaces the XXXXXX with random characters and deletes the directory when the fixture is
    // destroyed. GoogleTest builds a new fixture for each test, so no files carry over from one
    // test to the next.
    QTemporaryDir scratch{privateRoot() + QStringLiteral("/photo-assets-XXXXXX")};

    QString source(const QString& name) const { return scratch.filePath(QStringLiteral("chosen/") + name); }
    // SetUp does not create this folder or its parent, so the import tests also show that
    // importImage makes the whole path on first use.
    QString photoFolder() const { return scratch.filePath(QStringLiteral("PierLane/Photos")); }
    // Returns a fresh object on each call. An import and the check after it therefore share
    // nothing but the folder on disk, and path() must give the same answer from the folder and
    // identifier alone.
    PhotoAssets assets() const { return PhotoAssets{photoFolder()}; }

    // A fatal failure here makes GoogleTest skip the test body, so tests can rely on "chosen"
    // being present.
    void SetUp() override
    {
        ASSERT_TRUE(scratch.isValid());
        ASSERT_TRUE(QDir().mkpath(scratch.filePath(QStringLiteral("chosen"))));
    }

    // Hidden and system entries are included so that a leftover temporary file or a dangling link
    // is counted too. A folder that was never created gives an empty list, so an emptiness check
    // passes whether or not the import got as far as making the folder.
    QStringList photoFolderEntries() const
    {
        return QDir(photoFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

    // The import's result as a stored picture, with the checks every
    // successful import must pass.
    QImage importedCopy(const PhotoImportResult& result, const QString& expectedName)
    {
        const auto* asset = std::get_if<PhotoAsset>(&result);
        // ASSERT macros cannot be used in a function that returns a value, so the failure is
        // recorded by hand and a null image returned. The caller's size check then fails as well
        // instead of the test crashing.
        if (!asset) {
            ADD_FAILURE() << "import failed: " << std::get<PhotoImportFailure>(result).description().toStdString();
            return {};
        }
        EXPECT_FALSE(asset->id.isNull());
        EXPECT_EQ(asset->name, expectedName);
        // The bytes handed back must be the very bytes on disk, so a caller can use the data
        // without reading the file again.
        EXPECT_EQ(readPhotoFixture(assets().path(asset->id)), asset->data);
        EXPECT_TRUE(asset->data.startsWith("\x89PNG\r\n\x1a\n"));
        return QImage::fromData(asset->data, "PNG");
    }
};

TEST_F(PhotoAssetsTest, LargePhotoBecomesSmallPngCopyInThePhotoFolder)
{
    const QString path = source(QStringLiteral("holiday.jpg"));
    ASSERT_TRUE(makeTwoToneJpeg(path, 4000, 3000, QStringLiteral("red"), QStringLiteral("blue")));

    const QImage copy = importedCopy(assets().importImage(path), QStringLiteral("holiday.jpg"));
    // The longer side is brought down to 640: 640 / 4000 = 0.16, and 3000 * 0.16 = 480.
    EXPECT_EQ(copy.size(), QSize(640, 480));
    // Both sample points lie 100 pixels in from an edge, far from the seam at x = 320 where
    // scaling and JPEG compression mix the two colours.
    EXPECT_TRUE(nearPhotoColour(copy.pixelColor(100, 240), Qt::red));
    EXPECT_TRUE(nearPhotoColour(copy.pixelColor(540, 240), Qt::blue));
    // Exactly one entry also means that no temporary file was left beside the copy.
    EXPECT_EQ(photoFolderEntries().size(), 1);
}

TEST_F(PhotoAssetsTest, SmallPictureKeepsItsSize)
{
    const QString path = source(QStringLiteral("icon.png"));
    ASSERT_TRUE(convertPhotoFixture({QStringLiteral("-size"), QStringLiteral("120x80"), QStringLiteral("xc:green"), path}));
    const QImage copy = importedCopy(assets().importImage(path), QStringLiteral("icon.png"));
    // Both sides are already under 640, and the import must not enlarge a small picture.
    EXPECT_EQ(copy.size(), QSize(120, 80));
}

TEST_F(PhotoAssetsTest, OrientationTagIsAppliedSoPortraitComesOutUpright)
{
    // Stored landscape, red on the left and blue on the right; the camera's
    // tag says to turn it a quarter clockwise to show it.
    struct Case {
        // The colours are those expected near the top and bottom of the copy, both read a quarter
        // of the way in from its left edge.
        int orientation;
        QSize size;
        QColor top;
        QColor bottom;
    };
    const Case cases[] = {
        {6, QSize(480, 640), Qt::red, Qt::blue},  // turned clockwise: left side goes to the top
        {8, QSize(480, 640), Qt::blue, Qt::red},  // turned anticlockwise: left side goes to the bottom
        {1, QSize(640, 480), Qt::red, Qt::red},   // as stored: the left half reads red top to bottom
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.orientation);
        const QString name = QStringLiteral("portrait-%1.jpg").arg(c.orientation);
        const QString path = source(name);
        ASSERT_TRUE(makeTwoToneJpeg(path, 1600, 1200, QStringLiteral("red"), QStringLiteral("blue")));
        ASSERT_TRUE(tagPhotoOrientation(path, c.orientation));
        // Reads the tag back first, so that a fixture which failed to take the tag is not mistaken
        // for an import that ignored it.
        ASSERT_EQ(readPhotoOrientation(path), c.orientation);

        const QImage copy = importedCopy(assets().importImage(path), name);
        // Fatal, because the sample points below are worked out from this size. For tags 6 and 8
        // the 1600x1200 picture becomes 1200x1600 when turned, then 480x640 at a scale of 0.4.
        ASSERT_EQ(copy.size(), c.size);
        // For a 480x640 copy the points are (120, 80) and (120, 560), on either side of the seam
        // at y = 320. For the unturned 640x480 copy they are (160, 60) and (160, 420), both in the
        // red left half.
        EXPECT_TRUE(nearPhotoColour(copy.pixelColor(copy.width() / 4, copy.height() / 8), c.top));
        EXPECT_TRUE(nearPhotoColour(copy.pixelColor(copy.width() / 4, copy.height() * 7 / 8), c.bottom));
    }
}

TEST_F(PhotoAssetsTest, PictureClaimingHugeSizeIsRefusedBeforeDecoding)
{
    // Small files whose headers claim far more pixels than any photo: the
    // import must refuse from the header alone (decoding would ask for
    // gigabytes, or fail with another reason).
    const QString jpegPath = source(QStringLiteral("huge.jpg"));
    ASSERT_TRUE(convertPhotoFixture({QStringLiteral("-size"), QStringLiteral("64x64"), QStringLiteral("xc:gray"), jpegPath}));
    QByteArray jpeg = readPhotoFixture(jpegPath);
    // Only the claimed size changes; the picture data is still 64x64. At four bytes a pixel, 30000
    // x 30000 would need 3.6 GB once decoded.
    ASSERT_TRUE(claimJpegSize(jpeg, 30000, 30000));
    ASSERT_TRUE(writePhotoFixture(jpegPath, jpeg));

    const QString pngPath = source(QStringLiteral("huge.png"));
    ASSERT_TRUE(convertPhotoFixture({QStringLiteral("-size"), QStringLiteral("64x64"), QStringLiteral("xc:gray"), pngPath}));
    QByteArray png = readPhotoFixture(pngPath);
    ASSERT_TRUE(claimPngSize(png, 30000, 30000));
    ASSERT_TRUE(writePhotoFixture(pngPath, png));

    const QString widePath = source(QStringLiteral("wide.png"));
    ASSERT_TRUE(convertPhotoFixture({QStringLiteral("-size"), QStringLiteral("64x64"), QStringLiteral("xc:gray"), widePath}));
    QByteArray wide = readPhotoFixture(widePath);
    // This is only 120,000 pixels, fewer than an ordinary photo, so a limit on the pixel count
    // alone would let it through. The case requires a limit on the length of a side as well.
    ASSERT_TRUE(claimPngSize(wide, 60000, 2));
    ASSERT_TRUE(writePhotoFixture(widePath, wide));

    for (const QString& path : {jpegPath, pngPath, widePath}) {
        SCOPED_TRACE(path.toStdString());
        const PhotoImportResult result = assets().importImage(path);
        ASSERT_TRUE(std::holds_alternative<PhotoImportFailure>(result));
        // An excessive pixel size gives the same sentence as an excessive file size, although
        // these files are tiny on disk.
        EXPECT_EQ(std::get<PhotoImportFailure>(result).description(),
                  QStringLiteral("Choose an image smaller than 100 MB."));
    }
    EXPECT_TRUE(photoFolderEntries().isEmpty());
}

TEST_F(PhotoAssetsTest, NotAPictureIsRefusedWithTheImageSentence)
{
    const QString text = source(QStringLiteral("notes.jpg"));
    ASSERT_TRUE(writePhotoFixture(text, "These are my notes, not a photo.\n"));
    const QString empty = source(QStringLiteral("empty.png"));
    ASSERT_TRUE(writePhotoFixture(empty, {}));
    // A PNG header with nothing after it: the size is unknown.
    const QString headless = source(QStringLiteral("headless.png"));
    ASSERT_TRUE(writePhotoFixture(headless, QByteArray("\x89PNG\r\n\x1a\n", 8)));
    // A FIFO must be refused without waiting for a writer.
    const QString fifo = source(QStringLiteral("pipe.jpg"));
    // Mode 0600 lets the owner open the pipe, so a refusal cannot be put down to permissions. An
    // import that did wait for a writer would hang the test rather than fail it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString folder = scratch.filePath(QStringLiteral("chosen"));

    // The pipe and the folder count as bad images and carry an error code, unlike a missing file,
    // which is reported in the system's words with no code.
    for (const QString& path : {text, empty, headless, fifo, folder}) {
        SCOPED_TRACE(path.toStdString());
        const PhotoImportResult result = assets().importImage(path);
        ASSERT_TRUE(std::holds_alternative<PhotoImportFailure>(result));
        const PhotoImportFailure failure = std::get<PhotoImportFailure>(result);
        EXPECT_EQ(failure.error, PhotoAssetError::invalidImage);
        EXPECT_EQ(failure.description(), QStringLiteral("This file could not be opened as an image."));
    }
    EXPECT_TRUE(photoFolderEntries().isEmpty());
}

TEST_F(PhotoAssetsTest, TruncatedJpegIsImportedAsFarAsItGoes)
{
    // A JPEG cut off half-way still names its size; the decoder shows what
    // arrived and fills the rest, as photo viewers do. The copy has the full
    // picture's proportions and its top is the picture's top.
    const QString whole = source(QStringLiteral("whole.jpg"));
    ASSERT_TRUE(convertPhotoFixture({QStringLiteral("-size"), QStringLiteral("800x600"), QStringLiteral("xc:red"),
                                     QStringLiteral("-quality"), QStringLiteral("90"), whole}));
    const QByteArray bytes = readPhotoFixture(whole);
    const QString cut = source(QStringLiteral("cut.jpg"));
    ASSERT_TRUE(writePhotoFixture(cut, bytes.left(bytes.size() / 2)));

    const QImage copy = importedCopy(assets().importImage(cut), QStringLiteral("cut.jpg"));
    // The size comes from the header, which survives in the first half of the file: 800x600 scaled
    // by 0.8 gives 640x480.
    EXPECT_EQ(copy.size(), QSize(640, 480));
    // Row 10 of the copy corresponds to about row 12 of the source, well within the part that was
    // decoded before the data ran out.
    EXPECT_TRUE(nearPhotoColour(copy.pixelColor(320, 10), Qt::red));
}

TEST_F(PhotoAssetsTest, JpegCutInsideItsHeaderIsRefused)
{
    const QString whole = source(QStringLiteral("whole.jpg"));
    ASSERT_TRUE(convertPhotoFixture({QStringLiteral("-size"), QStringLiteral("80x60"), QStringLiteral("xc:red"), whole}));
    const QString cut = source(QStringLiteral("header-only.jpg"));
    // Twenty bytes end before the frame header that gives width and height. Unlike the half-file
    // case, there is no size to work from, so the import has to refuse.
    ASSERT_TRUE(writePhotoFixture(cut, readPhotoFixture(whole).left(20)));
    const PhotoImportResult result = assets().importImage(cut);
    ASSERT_TRUE(std::holds_alternative<PhotoImportFailure>(result));
    EXPECT_EQ(std::get<PhotoImportFailure>(result).error, PhotoAssetError::invalidImage);
}

TEST_F(PhotoAssetsTest, FileSizeLimitIsOneHundredMillionBytes)
{
    // A small PNG padded with zeros after its end (decoders stop at the end
    // marker); the padding is a hole in the file, so no disk is used.
    const QString base = source(QStringLiteral("base.png"));
    ASSERT_TRUE(convertPhotoFixture({QStringLiteral("-size"), QStringLiteral("32x32"), QStringLiteral("xc:blue"), base}));
    struct Case {
        qint64 bytes;
        bool imported;
    };
    // The limit is inclusive: exactly 100,000,000 bytes is accepted and one byte more is refused.
    const Case cases[] = {{100'000'000, true}, {100'000'001, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        const QString path = source(QStringLiteral("padded-%1.png").arg(c.bytes));
        // QFile::copy does not overwrite, so the byte count in the name keeps the two cases apart.
        ASSERT_TRUE(QFile::copy(base, path));
        QFile padded(path);
        ASSERT_TRUE(padded.resize(c.bytes));
        ASSERT_EQ(QFileInfo(path).size(), c.bytes);

        const PhotoImportResult result = assets().importImage(path);
        if (c.imported) {
            EXPECT_EQ(importedCopy(result, QFileInfo(path).fileName()).size(), QSize(32, 32));
        } else {
            ASSERT_TRUE(std::holds_alternative<PhotoImportFailure>(result));
            EXPECT_EQ(std::get<PhotoImportFailure>(result).error, PhotoAssetError::tooLarge);
            EXPECT_EQ(std::get<PhotoImportFailure>(result).description(),
                      QStringLiteral("Choose an image smaller than 100 MB."));
        }
    }
}

TEST_F(PhotoAssetsTest, FileSystemFailuresGiveTheSystemsWords)
{
    const QString picture = source(QStringLiteral("fine.png"));
    ASSERT_TRUE(convertPhotoFixture({QStringLiteral("-size"), QStringLiteral("10x10"), QStringLiteral("xc:blue"), picture}));

    // A missing file.
    const PhotoImportResult missing = assets().importImage(source(QStringLiteral("gone.jpg")));
    ASSERT_TRUE(std::holds_alternative<PhotoImportFailure>(missing));
    // An empty error marks a failure reported by the system rather than by the import's own
    // checks. Its wording varies with platform and language, so only its presence is tested.
    EXPECT_FALSE(std::get<PhotoImportFailure>(missing).error.has_value());
    EXPECT_FALSE(std::get<PhotoImportFailure>(missing).description().isEmpty());

    // A photo folder that cannot be made: its parent is a file.
    const QString blocker = scratch.filePath(QStringLiteral("blocker"));
    ASSERT_TRUE(writePhotoFixture(blocker, "x"));
    // A regular file as parent blocks folder creation even when the tests run as root, which a
    // folder with its write permission removed would not.
    const PhotoImportResult unwritable = PhotoAssets{blocker + QStringLiteral("/Photos")}.importImage(picture);
    ASSERT_TRUE(std::holds_alternative<PhotoImportFailure>(unwritable));
    EXPECT_FALSE(std::get<PhotoImportFailure>(unwritable).error.has_value());
    EXPECT_FALSE(std::get<PhotoImportFailure>(unwritable).description().isEmpty());
}

TEST_F(PhotoAssetsTest, TheSameFileImportedTwiceGivesTwoCopies)
{
    const QString path = source(QStringLiteral("again.png"));
    ASSERT_TRUE(convertPhotoFixture({QStringLiteral("-size"), QStringLiteral("20x20"), QStringLiteral("xc:red"), path}));
    const PhotoImportResult first = assets().importImage(path);
    const PhotoImportResult second = assets().importImage(path);
    ASSERT_TRUE(std::holds_alternative<PhotoAsset>(first));
    ASSERT_TRUE(std::holds_alternative<PhotoAsset>(second));
    // The identifier belongs to the import, not to the path or content. Removing one copy
    // therefore cannot take away a picture that was imported separately from the same file.
    EXPECT_NE(std::get<PhotoAsset>(first).id, std::get<PhotoAsset>(second).id);
    EXPECT_EQ(photoFolderEntries().size(), 2);
}

TEST(PhotoAssetNames, OnlyTheCopyFormIsRecognised)
{
    const QUuid id = QUuid::fromString(QStringLiteral("{0F8FAD5B-D9CB-469F-A165-70867728950E}"));
    // The stored form has upper-case digits, no braces and a lower-case extension.
    EXPECT_EQ(PhotoAssets::fileName(id), QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E.png"));
    struct Case {
        const char* name;
        bool recognised;
    };
    // Matching is exact, because a recognised name makes a file a candidate for deletion. A
    // different letter case, added braces or an extra suffix is enough to be refused, and so is
    // the null identifier, even though its name has the right shape.
    const Case cases[] = {
        {"0F8FAD5B-D9CB-469F-A165-70867728950E.png", true},
        {"0f8fad5b-d9cb-469f-a165-70867728950e.png", false},
        {"{0F8FAD5B-D9CB-469F-A165-70867728950E}.png", false},
        {"0F8FAD5B-D9CB-469F-A165-70867728950E.PNG", false},
        {"0F8FAD5B-D9CB-469F-A165-70867728950E.png.tmp", false},
        {"0F8FAD5B-D9CB-469F-A165-70867728950E", false},
        {"00000000-0000-0000-0000-000000000000.png", false},
        {"notes.png", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<QUuid> parsed = PhotoAssets::idFromFileName(QString::fromLatin1(c.name));
        EXPECT_EQ(parsed.has_value(), c.recognised);
        // Only the first case gets here; it shows that reading a name gives back the identifier
        // that fileName was given.
        if (parsed) {
            EXPECT_EQ(*parsed, id);
        }
    }
}

// Fills the photo folder with one copy to keep, one to remove, and several entries that resemble
// copies but must survive: a link, a folder, a lower-case name and an unrelated file.
class PhotoCopyRemovalTest : public PhotoAssetsTest {
protected:
    QUuid kept = QUuid::createUuid();
    QUuid unused = QUuid::createUuid();
    QUuid linked = QUuid::createUuid();
    QUuid folderNamed = QUuid::createUuid();
    QString outside;
    QString lowercase;

    void SetUp() override
    {
        // Must run first, since it creates the "chosen" folder that the outside file is written
        // to.
        PhotoAssetsTest::SetUp();
        ASSERT_TRUE(QDir().mkpath(photoFolder()));
        outside = scratch.filePath(QStringLiteral("chosen/precious.png"));
        ASSERT_TRUE(writePhotoFixture(outside, "the user's own file"));
        // The copies hold plain text rather than PNG data, so these tests also show that removal
        // goes by name and kind of entry, not by content.
        ASSERT_TRUE(writePhotoFixture(assets().path(kept), "kept"));
        ASSERT_TRUE(writePhotoFixture(assets().path(unused), "unused"));
        // QUuid::toString writes lower-case digits, so this name differs from a real copy's only
        // in letter case.
        lowercase = photoFolder() + QLatin1Char('/') + QUuid::createUuid().toString(QUuid::WithoutBraces) + ".png";
        ASSERT_TRUE(writePhotoFixture(lowercase, "not a copy's name"));
        ASSERT_TRUE(writePhotoFixture(photoFolder() + QStringLiteral("/notes.txt"), "notes"));
        // The target comes first and the link's name second. The link has a valid copy name but
        // leads to a file outside the photo folder.
        ASSERT_TRUE(QFile::link(outside, assets().path(linked)));
        ASSERT_TRUE(QDir().mkpath(assets().path(folderNamed)));
    }
};

TEST_F(PhotoCopyRemovalTest, UnusedCopiesGoAndNothingElseDoes)
{
    // Just one entry is counted: the listed copy is kept, and the link, the folder and the two
    // other names do not qualify although none of them is in the list.
    EXPECT_EQ(assets().removeUnusedCopies({kept}), 1);
    EXPECT_FALSE(QFileInfo::exists(assets().path(unused)));
    EXPECT_EQ(readPhotoFixture(assets().path(kept)), "kept");
    EXPECT_TRUE(QFileInfo(assets().path(linked)).isSymLink());
    EXPECT_TRUE(QFileInfo(assets().path(folderNamed)).isDir());
    EXPECT_TRUE(QFileInfo::exists(lowercase));
    EXPECT_TRUE(QFileInfo::exists(photoFolder() + QStringLiteral("/notes.txt")));
    // Confirms that the link was not followed to its target.
    EXPECT_EQ(readPhotoFixture(outside), "the user's own file");
}

TEST_F(PhotoCopyRemovalTest, OneCopyGoesByItsIdentifier)
{
    struct Case {
        const char* what;
        QUuid id;
        bool removed;
    };
    // The cases share one folder and run in order, but only the first changes it, so the later
    // ones still find their entries in place.
    const Case cases[] = {
        {"regular copy", unused, true},
        {"link in a copy's place", linked, false},
        {"folder in a copy's place", folderNamed, false},
        {"no such copy", QUuid::createUuid(), false},
        {"null identifier", QUuid(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(assets().removeCopy(c.id), c.removed);
    }
    EXPECT_EQ(readPhotoFixture(outside), "the user's own file");
    EXPECT_EQ(readPhotoFixture(assets().path(kept)), "kept");
}

TEST_F(PhotoCopyRemovalTest, PhotoFolderReachedThroughALinkIsLeftAlone)
{
    const QString linkedFolder = scratch.filePath(QStringLiteral("linked-photos"));
    ASSERT_TRUE(QFile::link(photoFolder(), linkedFolder));
    const PhotoAssets throughLink{linkedFolder};
    // With nothing listed to keep, both regular copies would be deleted if the link were followed.
    // The result of 0 and the existence checks below show that the folder itself must not be a
    // link.
    EXPECT_EQ(throughLink.removeUnusedCopies({}), 0);
    EXPECT_FALSE(throughLink.removeCopy(unused));
    EXPECT_TRUE(QFileInfo::exists(assets().path(unused)));
    EXPECT_TRUE(QFileInfo::exists(assets().path(kept)));

    // A relative or missing folder removes nothing either.
    EXPECT_EQ(PhotoAssets{QStringLiteral("Photos")}.removeUnusedCopies({}), 0);
    EXPECT_EQ(PhotoAssets{scratch.filePath(QStringLiteral("nowhere"))}.removeUnusedCopies({}), 0);
}

TEST(PhotoAssetErrors, EachErrorHasItsSentence)
{
    EXPECT_EQ(message(PhotoAssetError::invalidImage), QStringLiteral("This file could not be opened as an image."));
    EXPECT_EQ(message(PhotoAssetError::tooLarge), QStringLiteral("Choose an image smaller than 100 MB."));
    // With no error code, the description is the given text unchanged.
    EXPECT_EQ((PhotoImportFailure{std::nullopt, QStringLiteral("Permission denied")}).description(),
              QStringLiteral("Permission denied"));
}

} // namespace
} // namespace pierlane
