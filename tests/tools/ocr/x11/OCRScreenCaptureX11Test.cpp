// A real screen read back as text: an xterm with known lines on a private
// Xvfb, grabbed through the X11 capture backend per monitor, composed, and
// recognised by Tesseract.

#include "platform/linux/TesseractTextRecognizer.h"
#include "tools/ocr/OCRTestValues.h"
#include "platform/linux/X11ScreenCapture.h"
#include "platform/x11/XServer.h"
#include "tools/ocr/OCRScreenCapture.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::ocrtest;
using pierlane::testsupport::XServer;

namespace {

class XtermOnScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(server.display().isEmpty());
        xterm.setProcessEnvironment(server.environment());
        // Two lines, black on white, large enough for any recogniser; the
        // shell then waits so the window stays.
        xterm.start(QStringLiteral("xterm"),
                    {QStringLiteral("-geometry"), QStringLiteral("40x4+0+0"), QStringLiteral("-fa"),
                     QStringLiteral("DejaVu Sans Mono"), QStringLiteral("-fs"), QStringLiteral("22"),
                     QStringLiteral("-bg"), QStringLiteral("white"), QStringLiteral("-fg"), QStringLiteral("black"),
                     QStringLiteral("-e"), QStringLiteral("sh"), QStringLiteral("-c"),
                     QStringLiteral("printf 'Harbour lights\\nSeven quiet pelicans'; sleep 600")});
        ASSERT_TRUE(xterm.waitForStarted(10'000));
    }
    void TearDown() override
    {
        xterm.kill();
        xterm.waitForFinished(5'000);
    }

    // The monitors as display targets at scale 1 (Xvfb has no density).
    QList<OCRDisplayTarget> displays()
    {
        QList<OCRDisplayTarget> targets;
        for (const ScreenMonitor& monitor : capture.monitors())
            targets.append({monitor.id, QRectF(monitor.frame), QStringLiteral("Xvfb"), 1});
        return targets;
    }

    // Recognises `rect` until `expected` shows or ten seconds pass (the
    // terminal takes a moment to map and draw).
    QString readUntil(const QRectF& rect, const QString& expected)
    {
        QString text;
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 20'000) {
            const QList<OCRDisplayTarget> current = displays();
            OCROutcome<QImage> image = OCRScreenCapture::compose({rect, current}, current, source);
            if (auto* picture = std::get_if<QImage>(&image)) {
                OCROutcome<OCRResult> result = service.recognizeImageNow(*picture, standardLimits(), {}, nullptr);
                if (auto* read = std::get_if<OCRResult>(&result)) {
                    text = read->text;
                    if (text.contains(expected))
                        return text;
                }
            }
            QThread::msleep(300);
        }
        return text;
    }

    XServer server{XServer::WindowManager::none};
    X11ScreenCapture capture{server.display()};
    ScreenOCRCaptureSource source{capture};
    TesseractTextRecognizer recognizer;
    OCRService service{recognizer};
    QProcess xterm;
};

TEST_F(XtermOnScreen, TheWholeDisplayReadsBackTheTerminalsLines)
{
    const QList<OCRDisplayTarget> current = displays();
    ASSERT_EQ(current.size(), 1);
    EXPECT_EQ(current[0].frame, QRectF(0, 0, 1024, 768));
    const QString text = readUntil(current[0].frame, QStringLiteral("Seven quiet pelicans"));
    // Tesseract may read the small l as a capital one.
    EXPECT_TRUE(text.contains(QStringLiteral("Harbour lights"), Qt::CaseInsensitive)) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Seven quiet pelicans"))) << text.toStdString();
}

TEST_F(XtermOnScreen, AnAreaBelowTheFirstLineReadsOnlyTheSecond)
{
    // The terminal's rows are some 30 pixels high from its top: an area from
    // the second row down, measured from the top of the screen, holds only
    // the second line.
    ASSERT_FALSE(readUntil(QRectF(0, 0, 1024, 768), QStringLiteral("pelicans")).isEmpty());
    const QString below = readUntil(QRectF(0, 32, 700, 80), QStringLiteral("pelicans"));
    EXPECT_TRUE(below.contains(QStringLiteral("Seven quiet pelicans"))) << below.toStdString();
    EXPECT_FALSE(below.contains(QStringLiteral("Harbour"))) << below.toStdString();
}

} // namespace
