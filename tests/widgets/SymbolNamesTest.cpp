// Every symbol name the program draws resolves to something on this desktop:
// the kinds' symbols, the names written directly into symbol calls, and every
// name written anywhere in the source (tables and struct fields included).
#include "dock/model/WidgetKind.h"
#include "support/TestEnvironment.h"
#include "widgets/SymbolNameScan.h"
#include "widgets/kit/SymbolCatalog.h"

#include <QDirIterator>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

// The symbol drawn in black, 32 pixels square.
QImage drawn(const QString& symbol)
{
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    SymbolCatalog::paint(painter, QRectF(0, 0, 32, 32), symbol, 24, Qt::black);
    return image;
}

// Whether the picture has ink inside `area`.
bool inkIn(const QImage& image, const QRect& area)
{
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (qAlpha(image.pixel(x, y)) > 0)
                return true;
        }
    }
    return false;
}

// Whether drawing the symbol leaves any ink.
bool drawsSomething(const QString& symbol) { return inkIn(drawn(symbol), QRect(0, 0, 32, 32)); }

// How many pixels of the picture carry ink.
int inkedPixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
    }
    return count;
}

// The source files of the program, each read whole.
QStringList sourceTexts()
{
    QStringList texts;
    QDirIterator files(pierlane::testsupport::buildPath("source_dir") + QStringLiteral("/src"),
                       {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (file.open(QIODevice::ReadOnly))
            texts.append(QString::fromUtf8(file.readAll()));
    }
    return texts;
}

struct IconTheme {
    IconTheme() : previous(QIcon::fallbackThemeName()) { QIcon::setFallbackThemeName(QStringLiteral("Adwaita")); }
    ~IconTheme() { QIcon::setFallbackThemeName(previous); }
    QString previous;
};

} // namespace

TEST(SymbolNames, EveryWidgetKindsSymbolResolvesAndDraws)
{
    const IconTheme theme; // as the application sets it
    for (WidgetKind kind : allCases<WidgetKind>()) {
        const QString name = symbol(kind);
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(SymbolCatalog::isKnown(name));
        EXPECT_TRUE(drawsSomething(name));
    }
    EXPECT_FALSE(SymbolCatalog::isKnown(QStringLiteral("no.such.symbol")));
    EXPECT_FALSE(drawsSomething(QStringLiteral("no.such.symbol")));
}

TEST(SymbolNames, TheArrowsPointWhereTheirNamesSay)
{
    // A 24-point symbol fills about the middle 16 pixels of the picture;
    // these are its corners and the middle of its top and bottom edges.
    const QRect topLeft(4, 4, 6, 6), topRight(20, 6, 6, 6), bottomLeft(7, 20, 5, 5), bottomRight(22, 22, 6, 6);
    const QRect top(13, 6, 6, 6), bottom(13, 20, 6, 6);
    struct Case {
        const char* symbol;
        QRect inked;
        QRect clear;
    };
    // The diagonal arrow's head lies in its top-right corner; the opposite
    // corners stay clear (a square, such as a window symbol, would not).
    const Case cases[] = {
        {"arrow.up.right", topRight, topLeft},
        {"arrow.up.right", bottomLeft, bottomRight},
        {"arrow.up", top, bottomLeft},
        {"arrow.down", bottom, topRight},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.symbol);
        const QImage image = drawn(QString::fromLatin1(c.symbol));
        EXPECT_TRUE(inkIn(image, c.inked));
        EXPECT_FALSE(inkIn(image, c.clear));
    }
}

TEST(SymbolNames, NamesWrittenIntoSymbolCallsResolve)
{
    // A literal handed straight to a SymbolCatalog drawing call.
    const QRegularExpression call(
        QString::fromLatin1(R"re(SymbolCatalog::(?:paint|pixmap|icon)\([^;]*?QStringLiteral\("([^"]+)"\))re"));
    QSet<QString> names;
    QDirIterator files(pierlane::testsupport::buildPath("source_dir") + QStringLiteral("/src"), {QStringLiteral("*.cpp")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        for (auto match = call.globalMatch(text); match.hasNext();)
            names.insert(match.next().captured(1));
    }
    ASSERT_FALSE(names.isEmpty()) << "the scan finds the calls";
    for (const QString& name : names)
        EXPECT_TRUE(SymbolCatalog::isKnown(name)) << name.toStdString();
}

TEST(SymbolNames, TheScanReadsNamesFromTablesFieldsAndCalls)
{
    using pierlane::testsupport::SymbolNameScan;
    const QString source = QString::fromLatin1(R"cpp(
#include "widgets/kit/SymbolCatalog.h"
struct Row { QString symbol; QString title; };
const Row rows[] = {{"star.fill", "Starred"}, {"star", "Plain"}, {QStringLiteral("bookmark"), "Kept"}};
void pick(bool on)
{
    m_glyph = on ? QStringLiteral("sun.haze") : QStringLiteral("sparkle");
    if (m_symbol.contains(QLatin1String("sun")) || name.endsWith("fill"))
        return;
    SymbolCatalog::paint(painter, rect, QStringLiteral("nosuchglyph"), 12, ink);
    open(QStringLiteral("org.example.App"), QStringLiteral("report.pdf"), QStringLiteral("example.com"));
    read(QStringLiteral("mimeapps.list"), QStringLiteral("mimeinfo.cache"));
    stage(QStringLiteral("video.mp4"), QStringLiteral("recording.camera"));
    button->setObjectName(QStringLiteral("recorder.floating.pin"));
    setMode("plain"); // "commented.out"
    /* "also.commented" */
    item.setProperty("symbol", name);
}
)cpp");
    const QSet<QString> expected{QStringLiteral("star.fill"), QStringLiteral("star"), QStringLiteral("bookmark"),
                                 QStringLiteral("sun.haze"), QStringLiteral("sparkle"),
                                 QStringLiteral("nosuchglyph")};
    EXPECT_EQ(SymbolNameScan::namesIn(source), expected);
    // A name nobody mapped is what the source check below would fail on.
    EXPECT_FALSE(SymbolCatalog::isKnown(QStringLiteral("nosuchglyph")));
    EXPECT_EQ(SymbolNameScan::templateImagesIn(QStringLiteral("f(\"gearshape\", \"BluetoothTemplate\");")),
              QSet<QString>{QStringLiteral("BluetoothTemplate")});
}

TEST(SymbolNames, EveryNameInTheSourceResolvesAndDraws)
{
    const IconTheme theme; // as the application sets it
    QSet<QString> names;
    QSet<QString> templates;
    for (const QString& text : sourceTexts()) {
        names.unite(pierlane::testsupport::SymbolNameScan::namesIn(text));
        templates.unite(pierlane::testsupport::SymbolNameScan::templateImagesIn(text));
    }
    // Names that reach their drawing call only through a table or a field.
    for (const char* written : {"moon.fill", "keyboard", "rectangle.on.rectangle.slash", "tray.and.arrow.down",
                                "wave.3.right.slash", "memorychip"})
        EXPECT_TRUE(names.contains(QString::fromLatin1(written))) << written;
    EXPECT_TRUE(templates.contains(QStringLiteral("BluetoothTemplate")));
    for (const QString& name : names + templates) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(SymbolCatalog::isKnown(name));
        EXPECT_TRUE(drawsSomething(name));
    }
}

TEST(SymbolNames, FilledAndStruckVariantsDrawDifferentGlyphs)
{
    const IconTheme theme;
    // The filled moon (Focus on) carries more ink than the outline (Focus off).
    EXPECT_GT(inkedPixels(drawn(QStringLiteral("moon.fill"))), inkedPixels(drawn(QStringLiteral("moon"))) + 40);
    // The struck-through windows are not the plain ones.
    EXPECT_NE(drawn(QStringLiteral("rectangle.on.rectangle.slash")), drawn(QStringLiteral("rectangle.on.rectangle")));
    // The tray's arrow comes down into it: ink at the top middle, above
    // where the plain tray begins.
    const QRect topMiddle(14, 4, 4, 3);
    EXPECT_TRUE(inkIn(drawn(QStringLiteral("tray.and.arrow.down")), topMiddle));
    EXPECT_FALSE(inkIn(drawn(QStringLiteral("tray")), topMiddle));
}
