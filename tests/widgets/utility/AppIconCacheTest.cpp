#include "widgets/utility/AppIconCache.h"

#include "support/ProcessMaps.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QUuid>

#include <gtest/gtest.h>

#include <vector>

using namespace pierlane;

namespace {

const QColor blue(20, 60, 230);
const QColor yellow(240, 200, 10);
const QColor purple(120, 20, 160);

QString root()
{
    return pierlane::testsupport::privateRoot();
}

QString unique()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

void writeIconFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

// A PNG chunk: length, type, data and the CRC-32 of type and data.
QByteArray pngChunk(const char* type, const QByteArray& data)
{
    QByteArray chunk;
    const auto appendWord = [&chunk](quint32 word) {
        for (int shift = 24; shift >= 0; shift -= 8)
            chunk.append(char((word >> shift) & 0xff));
    };
    appendWord(quint32(data.size()));
    const QByteArray body = QByteArray(type) + data;
    chunk.append(body);
    quint32 crc = 0xffffffffu;
    for (const char byte : body) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    appendWord(crc ^ 0xffffffffu);
    return chunk;
}

// A square PNG of one colour, written byte by byte: Qt's image writer asks
// every image plugin whether it writes PNG, which would load them all before
// the test that checks that drawing icons loads none.
void writePicture(const QString& path, const QColor& colour, int side = 48)
{
    QByteArray header;
    for (const int value : {side, side})
        for (int shift = 24; shift >= 0; shift -= 8)
            header.append(char((value >> shift) & 0xff));
    header.append("\x08\x06\x00\x00\x00", 5); // 8-bit RGBA, no interlace
    QByteArray rows;
    for (int y = 0; y < side; ++y) {
        rows.append('\0'); // no filter
        for (int x = 0; x < side; ++x) {
            for (const int channel : {colour.red(), colour.green(), colour.blue(), colour.alpha()})
                rows.append(char(channel));
        }
    }
    // qCompress writes a zlib stream behind a four-byte length of its own.
    const QByteArray compressed = qCompress(rows).mid(4);
    writeIconFile(path, QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header)
                            + pngChunk("IDAT", compressed) + pngChunk("IEND", {}));
}

// A .desktop entry in the private data folder with the given Icon value
// (none when empty).
QString desktopEntry(const QString& icon)
{
    const QString path = root() + QStringLiteral("/data/applications/") + unique() + QStringLiteral(".desktop");
    QByteArray content = "[Desktop Entry]\nType=Application\nName=Sample\nExec=true\n";
    if (!icon.isEmpty())
        content += "Icon=" + icon.toUtf8() + "\n";
    writeIconFile(path, content);
    return path;
}

QColor centre(const QIcon& icon)
{
    const QImage picture = icon.pixmap(32).toImage();
    return picture.pixelColor(picture.width() / 2, picture.height() / 2);
}

// A small icon theme of our own in the private data folder, made current for
// the tests of this file.
class AppIconCacheTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        const QString themes = root() + QStringLiteral("/icon-themes");
        const QString theme = themes + QStringLiteral("/pierlane-test");
        writeIconFile(theme + QStringLiteral("/index.theme"),
                  "[Icon Theme]\nName=PierLane Test\nDirectories=48x48/apps,48x48/mimetypes,48x48/places\n\n"
                  "[48x48/apps]\nSize=48\nType=Fixed\n\n"
                  "[48x48/mimetypes]\nSize=48\nType=Fixed\n\n"
                  "[48x48/places]\nSize=48\nType=Fixed\n");
        writePicture(theme + QStringLiteral("/48x48/apps/pierlane-sample.png"), blue);
        writePicture(theme + QStringLiteral("/48x48/mimetypes/text-plain.png"), yellow);
        writePicture(theme + QStringLiteral("/48x48/places/folder.png"), purple);
        previousPaths = QIcon::themeSearchPaths();
        previousTheme = QIcon::themeName();
        QIcon::setThemeSearchPaths(QStringList{themes} + previousPaths);
        QIcon::setThemeName(QStringLiteral("pierlane-test"));
    }

    static void TearDownTestSuite()
    {
        QIcon::setThemeName(previousTheme);
        QIcon::setThemeSearchPaths(previousPaths);
    }

    static inline QStringList previousPaths;
    static inline QString previousTheme;
};

} // namespace

// Qt reads an image file without a format by asking every image plugin
// whether it reads it, which loads them all with the TIFF, WebP, MNG and JPEG
// libraries behind them: a dock that draws only application icons must not
// carry them. Theme icons, icon files and content-type icons are read here,
// so this runs before anything else of the suite could read a picture.
TEST_F(AppIconCacheTest, DrawingIconsLoadsNoImagePlugin)
{
    const auto imagePluginsLoaded = [] { return testsupport::processMapsContain("/imageformats/"); };
    ASSERT_FALSE(imagePluginsLoaded()) << "a plugin was loaded before the test";

    const QString green = root() + QStringLiteral("/pictures/") + unique() + QStringLiteral(".png");
    writePicture(green, QColor(10, 200, 30), 64);
    const QString text = root() + QStringLiteral("/files/") + unique() + QStringLiteral(".txt");
    writeIconFile(text, "plain words\n");

    struct Case {
        QString path;
        QColor colour;
    };
    const std::vector<Case> cases = {
        {desktopEntry(QStringLiteral("pierlane-sample")), blue},
        {desktopEntry(green), QColor(10, 200, 30)},
        {text, yellow},
    };
    for (const Case& c : cases) {
        const QIcon icon = AppIconCache::image(c.path);
        EXPECT_EQ(centre(icon), c.colour) << c.path.toStdString();
        EXPECT_EQ(icon.pixmap(QSize(24, 24), 2.0).size(), QSize(48, 48)) << c.path.toStdString();
        EXPECT_FALSE(imagePluginsLoaded()) << c.path.toStdString();
    }
}

TEST_F(AppIconCacheTest, DesktopEntryIconByThemeNameOrFile)
{
    const QString green = root() + QStringLiteral("/pictures/") + unique() + QStringLiteral(".png");
    writePicture(green, QColor(10, 200, 30), 64);

    struct Case {
        QString icon;
        QColor colour;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("pierlane-sample"), blue},
        {QStringLiteral("pierlane-sample.png"), blue}, // a name written with its extension
        {green, QColor(10, 200, 30)},
    };
    for (const Case& c : cases) {
        const QIcon icon = AppIconCache::image(desktopEntry(c.icon));
        ASSERT_FALSE(icon.isNull()) << c.icon.toStdString();
        EXPECT_EQ(centre(icon), c.colour) << c.icon.toStdString();
    }
}

TEST_F(AppIconCacheTest, OtherFilesShowTheirContentTypesIcon)
{
    const QString text = root() + QStringLiteral("/files/") + unique() + QStringLiteral(".txt");
    writeIconFile(text, "plain words\n");
    const QString folder = root() + QStringLiteral("/files/") + unique();
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_EQ(centre(AppIconCache::image(text)), yellow);
    EXPECT_EQ(centre(AppIconCache::image(folder)), purple);
}

TEST_F(AppIconCacheTest, NeverFailsAndFallsBackToOneGenericIcon)
{
    const QString malformed = root() + QStringLiteral("/data/applications/") + unique() + QStringLiteral(".desktop");
    writeIconFile(malformed, "this is not a desktop entry");
    const std::vector<QString> paths = {
        desktopEntry(QStringLiteral("no-such-icon-anywhere")),
        desktopEntry(root() + QStringLiteral("/missing/picture.png")),
        desktopEntry(QString()),
        malformed,
        QStringLiteral("/no/such/place/App.app"),
        QString(),
    };
    const QImage generic = AppIconCache::image(paths.front()).pixmap(32).toImage();
    ASSERT_FALSE(generic.isNull());
    for (const QString& path : paths) {
        const QIcon icon = AppIconCache::image(path);
        ASSERT_FALSE(icon.isNull()) << path.toStdString();
        const QImage picture = icon.pixmap(32).toImage();
        ASSERT_FALSE(picture.isNull()) << path.toStdString();
        // The entries without a usable icon all get the generic one.
        if (path.endsWith(QStringLiteral(".desktop"))) {
            EXPECT_EQ(picture, generic) << path.toStdString();
        }
    }
}

TEST_F(AppIconCacheTest, KeepsSixtyFourIconsAndAsksAgainOnlyAfterEviction)
{
    const QString picture = root() + QStringLiteral("/pictures/") + unique() + QStringLiteral(".png");
    writePicture(picture, QColor(200, 0, 0));
    const QString path = desktopEntry(picture);
    EXPECT_EQ(centre(AppIconCache::image(path)), QColor(200, 0, 0));

    // The file changes; the cached icon stays.
    writePicture(picture, QColor(0, 0, 200));
    EXPECT_EQ(centre(AppIconCache::image(path)), QColor(200, 0, 0));

    // 63 further paths still leave room for it: 64 in all.
    for (int i = 0; i < 63; ++i)
        AppIconCache::image(root() + QStringLiteral("/none/") + unique());
    EXPECT_EQ(centre(AppIconCache::image(path)), QColor(200, 0, 0));

    // 64 further paths push it out (it is the least recently used): the next
    // request reads the file again.
    for (int i = 0; i < 64; ++i)
        AppIconCache::image(root() + QStringLiteral("/none/") + unique());
    EXPECT_EQ(centre(AppIconCache::image(path)), QColor(0, 0, 200));
}
