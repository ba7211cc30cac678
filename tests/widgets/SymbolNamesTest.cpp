// Every symbol name the program draws resolves to something on this desktop:
// the kinds' symbols, and the names written directly into symbol calls
// anywhere in the source.
#include "dock/model/WidgetKind.h"
#include "support/TestEnvironment.h"
#include "widgets/SymbolCatalog.h"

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

// Whether drawing the symbol leaves any ink.
bool drawsSomething(const QString& symbol)
{
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        SymbolCatalog::paint(painter, QRectF(0, 0, 32, 32), symbol, 24, Qt::black);
    }
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > 0)
                return true;
        }
    }
    return false;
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
