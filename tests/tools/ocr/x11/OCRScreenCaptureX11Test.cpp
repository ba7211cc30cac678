// A real screen read back as text: an xterm with known lines on a private
// Xvfb, grabbed through the X11 capture backend per monitor, composed, and
// recognised by Tesseract.

#include "platform/linux/TesseractTextRecognizer.h"
#include "tools/ocr/OCRTestValues.h"
#include "platform/linux/X11ScreenCapture.h"
#include "platform/x11/ReadableTerminal.h"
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

// Xvfb shows one monitor (it ignores xrandr --setmonitor): this source
// cuts the real one into two side-by-side displays, each grabbed for real
// through the monitor beneath.
class TwoHalves : public OCRCaptureSource {
public:
    TwoHalves(ScreenOCRCaptureSource& real, OCRDisplayTarget whole)
        : m_real(real)
        , m_whole(whole)
    {
    }
    static constexpr double seam = 120;
    QList<OCRDisplayTarget> currentDisplays() override
    {
        return {{1, QRectF(0, 0, seam, 768), QStringLiteral("Left half"), 1},
                {2, QRectF(seam, 0, 1024 - seam, 768), QStringLiteral("Right half"), 1}};
    }
    OCROutcome<QSet<quint32>> availableDisplayIDs() override
    {
        if (auto stop = stopOf<QSet<quint32>>(m_real.availableDisplayIDs()))
            return *stop;
        return QSet<quint32>{1, 2};
    }
    OCROutcome<QImage> grab(const OCRDisplayTarget& display, const QRectF& source, OCRPixelSize output,
                            const QList<quint32>& leftOut) override
    {
        grabbed.append(display.id);
        return m_real.grab(m_whole, source.translated(display.frame.topLeft()), output, leftOut);
    }
    QList<quint32> grabbed;

private:
    ScreenOCRCaptureSource& m_real;
    OCRDisplayTarget m_whole;
};

class XtermOnScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(server.display().isEmpty());
        ASSERT_TRUE(pierlane::testsupport::startReadableTerminal(xterm, server));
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

    // Recognises `rect` (through `through`, or the real monitors) until `expected` shows or ten seconds pass (the
    // terminal takes a moment to map and draw).
    QString readUntil(const QRectF& rect, const QString& expected, OCRCaptureSource* through = nullptr)
    {
        QString text;
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 20'000) {
            const QList<OCRDisplayTarget> current = through ? through->currentDisplays() : displays();
            OCROutcome<QImage> image = OCRScreenCapture::compose({rect, current}, current, through ? *through : source);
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

TEST_F(XtermOnScreen, AnAreaAcrossTwoDisplaysIsComposedIntoOneReadableLine)
{
    ASSERT_FALSE(readUntil(QRectF(0, 0, 1024, 768), QStringLiteral("pelicans")).isEmpty());
    const QList<OCRDisplayTarget> real = displays();
    ASSERT_EQ(real.size(), 1);
    TwoHalves halves(source, real[0]);
    // The second line runs across the seam at 120 points, in its second word.
    const QString text = readUntil(QRectF(0, 32, 700, 80), QStringLiteral("Seven quiet pelicans"), &halves);
    EXPECT_TRUE(text.contains(QStringLiteral("Seven quiet pelicans"))) << text.toStdString();
    EXPECT_TRUE(halves.grabbed.contains(1u));
    EXPECT_TRUE(halves.grabbed.contains(2u));
}

} // namespace
