// The notch's Files tab on a real X server with openbox, used as a new user
// would: a photo and a PDF dragged from another program over the notch,
// which invites the drop (a screen reader hears one "Drop files in the
// notch"); dropped, they show on the shelf indicator and, once it is
// clicked, as cards in the Files tab; a card dragged onto another program's
// window hands it the original file's URL, and the file stays where it was.

#include "app/x11/ShellOnXServer.h"
#include "clipboard/x11/XdndDropTarget.h"
#include "platform/x11/Xdotool.h"
#include "support/TestEnvironment.h"
#include "support/TestPdf.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QUrl>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

class NotchFilesTabX11 : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(shell.missing(), std::string()); }

    void TearDown() override
    {
        if (source.state() != QProcess::NotRunning) {
            source.closeWriteChannel();
            if (!source.waitForFinished(5000)) {
                source.kill();
                source.waitForFinished(5000);
            }
        }
    }

    bool xdotool(const QStringList& arguments) const { return runXdotool(shell.server, arguments); }

    // The screen reader hears `text`, or the failure says what it heard.
    bool hears(const QString& text, int timeout = 15000)
    {
        if (shell.hears(text, timeout))
            return true;
        ADD_FAILURE() << "not heard: " << text.toStdString() << "\n" << shell.heard();
        return false;
    }

    bool sourceSaid(const QByteArray& prefix)
    {
        said += source.readAllStandardOutput();
        for (const QByteArray& line : said.split('\n'))
            if (line.startsWith(prefix))
                return true;
        return false;
    }

    // Offers `files` as a text/uri-list drag from a program of its own at
    // the top-left corner and presses its button there.
    bool startDragOf(const QList<QString>& files)
    {
        const QString body = shell.homePath(QStringLiteral("dragged.urilist"));
        QFile list(body);
        if (!list.open(QIODevice::WriteOnly))
            return false;
        for (const QString& file : files)
            list.write(QUrl::fromLocalFile(file).toEncoded() + "\r\n");
        list.close();
        QProcessEnvironment environment = shell.server.environment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        source.setProcessEnvironment(environment);
        source.setStandardErrorFile(QProcess::nullDevice());
        source.start(buildPath("pierlane_drag_source"), {QStringLiteral("pierlane-files-drag"), body});
        if (!source.waitForStarted(10000) || !waitUntil([&] { return sourceSaid("ready"); }, 15000))
            return false;
        for (int attempt = 0; attempt < 5; ++attempt) {
            movePointerLikeAMouse(shell.server, 40, 40);
            xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
            if (waitUntil([&] { return sourceSaid("pressed"); }, 3000))
                return true;
            xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
        }
        return false;
    }

    ScreenReadShell shell;
    QProcess source;
    QByteArray said;
};

} // namespace

TEST_F(NotchFilesTabX11, DroppedFilesBecomeCardsAndACardDragsTheOriginalOut)
{
    ASSERT_TRUE(shell.launch({{QStringLiteral("companionNotchEnabled"), true}}));
    ASSERT_TRUE(QDir().mkpath(shell.homePath(QStringLiteral("files"))));
    const QString photo = shell.homePath(QStringLiteral("files/photo.jpg"));
    QImage picture(640, 480, QImage::Format_RGB32);
    picture.fill(QColor(40, 120, 200));
    ASSERT_TRUE(picture.save(photo, "JPEG"));
    const QString page = shell.homePath(QStringLiteral("files/page.pdf"));
    {
        QFile pdf(page);
        ASSERT_TRUE(pdf.open(QIODevice::WriteOnly));
        pdf.write(testPdf({TestPdfPage{QRectF(0, 0, 595, 842), std::nullopt, 0}}));
    }

    // Over the notch the drag is invited; the band reads as one element.
    ASSERT_TRUE(startDragOf({photo, page})) << said.toStdString();
    int step = 0;
    ASSERT_TRUE(waitUntil([&] {
        movePointerLikeAMouse(shell.server, 512 - (step++ % 3) * 2, 10);
        return sourceSaid("action copy");
    }, 15000)) << said.toStdString();
    EXPECT_TRUE(hears(QStringLiteral("Drop files in the notch")));
    EXPECT_FALSE(shell.reader.hears(QStringLiteral("Drop here")));
    xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    ASSERT_TRUE(waitUntil([&] { return sourceSaid("result "); }, 15000)) << said.toStdString();
    EXPECT_TRUE(sourceSaid("result copy")) << said.toStdString();

    // The resting notch counts them; a click opens the Files tab on them.
    movePointerLikeAMouse(shell.server, 512, 500);
    ASSERT_TRUE(hears(QStringLiteral("Open Files, 2 saved"), 20000));
    ASSERT_TRUE(shell.clickOn(QStringLiteral("Open Files, 2 saved")));
    ASSERT_TRUE(hears(QStringLiteral("Actions for photo.jpg")));
    ASSERT_TRUE(hears(QStringLiteral("Actions for page.pdf")));

    // A card dragged onto another program's window hands over the original.
    const std::optional<QRect> card = shell.find(QStringLiteral("Actions for photo.jpg"));
    ASSERT_TRUE(card);
    XdndDropTarget target(shell.server.display(), QRect(560, 300, 400, 360), "files drop target", "text/uri-list");
    std::optional<QPoint> drop;
    ASSERT_TRUE(waitUntil([&] { return (drop = target.centre()) && drop->x() > 560; }, 10000));
    ASSERT_TRUE(xdotool(dragWithPointer(card->center(), *drop)));
    ASSERT_TRUE(waitUntil([&] { return target.dropped(); }, 10000)) << "entered " << target.entered();
    ASSERT_TRUE(waitUntil([&] { return target.received().has_value(); }, 10000));
    EXPECT_EQ(target.received()->trimmed(), QUrl::fromLocalFile(photo).toEncoded());
    EXPECT_TRUE(QFile::exists(photo));
}
