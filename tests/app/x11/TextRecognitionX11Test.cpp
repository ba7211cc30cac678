// Text recognition of the whole screen with the running dock on a real X
// server with openbox: a terminal shows two known lines, the dock rests on
// the bottom edge. The application's own windows stay on screen while the
// capture looks, and neither the picture it reads nor the text it copies
// holds anything of the dock.

#include "app/x11/ShellOnXServer.h"
#include "platform/linux/X11ScreenCapture.h"
#include "platform/x11/ReadableTerminal.h"
#include "platform/x11/RunningDock.h"
#include "platform/x11/XServer.h"
#include "support/TestEnvironment.h"
#include "tools/ocr/OCRScreenCapture.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>
#include <optional>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

class TextRecognitionX11Test : public ShellOnXServerTest {
protected:
    // The whole display composed as text recognition composes it, leaving
    // out the windows `leftOut`.
    QImage wholeDisplay(const QList<quint32>& leftOut)
    {
        QList<OCRDisplayTarget> displays;
        for (const ScreenMonitor& monitor : m_capture.monitors())
            displays.append({monitor.id, QRectF(monitor.frame), QStringLiteral("Xvfb"), 1});
        if (displays.size() != 1)
            return {};
        OCROutcome<QImage> picture =
            OCRScreenCapture::compose({displays.first().frame, displays}, displays, m_source, leftOut);
        const QImage* image = std::get_if<QImage>(&picture);
        return image ? *image : QImage();
    }

    // What another client pastes from the clipboard now.
    QString pasted() const
    {
        return runXTool(m_server, QStringLiteral("xclip"), {QStringLiteral("-o"), QStringLiteral("-selection"),
                                                          QStringLiteral("clipboard")})
            .value_or(QString());
    }

    X11ScreenCapture m_capture{m_server.display()};
    ScreenOCRCaptureSource m_source{m_capture};
};

TEST_F(TextRecognitionX11Test, AWholeScreenCaptureLeavesTheDockOutOfThePictureAndOfTheText)
{
    ASSERT_TRUE(movePointerLikeAMouse(m_server, screenWidth / 2, 300));
    m_terminals.append(new QProcess);
    ASSERT_TRUE(startReadableTerminal(*m_terminals.last(), m_server));
    ASSERT_TRUE(startShellOnXServer(m_app, m_server, m_home.path(), {}));
    std::optional<PanelWindow> panel;
    ASSERT_TRUE(waitUntil([&] {
        panel = markedPanelOnScreen(m_server.display());
        return panel && panel->frame.bottom() + 1 == screenHeight;
    }, 30000)) << "no dock on screen";
    // The dock has drawn its content once its picture holds many colours.
    const auto colours = [](const QImage& image, const QRect& area) {
        QSet<QRgb> seen;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                seen.insert(image.pixel(x, y));
        return seen;
    };
    QImage seen;
    ASSERT_TRUE(waitUntil([&] {
        seen = wholeDisplay({});
        return !seen.isNull() && colours(seen, panel->frame).size() > 20;
    }, 15000)) << "the dock drew nothing";

    // Its window left out, the dock's place is plain, in the colour of the
    // desktop just above it, and the rest of the screen is as it was. The
    // rest is compared while it holds still: the terminal and the status
    // item may still be drawing once the dock has.
    const QRect above(0, 0, screenWidth, panel->frame.top());
    QImage without;
    ASSERT_TRUE(waitUntil([&] {
        without = wholeDisplay({panel->id});
        const QImage after = wholeDisplay({});
        if (without.isNull() || after.isNull() || after.copy(above) != seen.copy(above)) {
            seen = after;
            return false;
        }
        return true;
    }, 15000)) << "the screen above the dock kept changing";
    QHash<QRgb, int> aboveRow;
    for (int x = panel->frame.left(); x <= panel->frame.right(); ++x)
        ++aboveRow[seen.pixel(x, panel->frame.top() - 1)];
    const QRgb desktop = std::max_element(aboveRow.begin(), aboveRow.end()).key();
    EXPECT_EQ(colours(without, panel->frame), QSet<QRgb>{desktop});
    EXPECT_EQ(without.copy(above), seen.copy(above));

    // The application's own capture of the whole screen (Ctrl+Shift+1) reads
    // the terminal's lines and none of the dock's labels ("Play music" on
    // its music widget, "Set a location" on its weather widget).
    ASSERT_TRUE(runXTool(m_server, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+shift+1")}));
    // (Recognising a whole screen takes Tesseract tens of seconds on a busy
    // machine.)
    QString text;
    EXPECT_TRUE(waitUntil([&] {
        text = pasted();
        return text.contains(readableTerminalSecondLine);
    }, 120000)) << "copied: " << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("music"), Qt::CaseInsensitive)) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("location"), Qt::CaseInsensitive)) << text.toStdString();
}

} // namespace
