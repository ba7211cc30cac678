/*
 * Takes a picture of another process's dock strip and writes it as a PNG. run() checks the
 * display, makes sure an application object exists and reads the scale, then calls capture(),
 * which returns a failure outcome at the first step that goes wrong. report() turns that outcome
 * into printed lines and an exit status. Window frames are measured in device pixels, so they are
 * divided by the scale before they meet limits given in points.
 */
#include "dock/view/DockCapture.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QSaveFile>
#include <QScreen>

#include <cmath>
#include <memory>

namespace pierlane::DockCapture {

namespace {

Outcome failure(const QString& description)
{
    return {false, failurePrefix + description};
}

QByteArray encodePng(const QImage& image)
{
    // Empty bytes stand for failure, whether the image is null or the writer refuses it; capture()
    // turns them into the `encoding` error.
    if (image.isNull())
        return {};
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image))
        return {};
    return data;
}

} // namespace

QString rawValue(CaptureError error)
{
    // There is no default case, so a compiler that checks enum switches can point out an error
    // added later.
    switch (error) {
    case CaptureError::hidden:
        return QStringLiteral("hidden");
    case CaptureError::encoding:
        return QStringLiteral("encoding");
    }
    return {};
}

std::optional<CaptureError> fromRawValue(const QString& text)
{
    // Matching goes through rawValue(), so the spelling is kept in one place. An error absent from
    // allCases() is not found here.
    for (const CaptureError error : allCases()) {
        if (rawValue(error) == text)
            return error;
    }
    return std::nullopt;
}

const std::array<CaptureError, 2>& allCases()
{
    static constexpr std::array<CaptureError, 2> cases{CaptureError::hidden, CaptureError::encoding};
    return cases;
}

QString description(CaptureError error)
{
    switch (error) {
    case CaptureError::hidden:
        return QStringLiteral("The dock is not visible on the current desktop.");
    case CaptureError::encoding:
        return QStringLiteral("Could not encode the dock screenshot.");
    }
    return {};
}

std::optional<ScreenWindow> dockWindow(const QList<ScreenWindow>& windows, qint64 ownPid, double devicePixelRatio)
{
    // Zero, negative and NaN ratios fall back to 1, which keeps the divisions below meaningful.
    const double ratio = devicePixelRatio > 0 ? devicePixelRatio : 1;
    for (const ScreenWindow& window : windows) {
        if (window.pid <= 0 || window.pid == ownPid)
            continue;
        // At ratio 2 a window of 1600 by 200 pixels is 800 by 100 points and matches; one 400
        // pixels wide is exactly 200 points and does not.
        if (window.frame.height() / ratio <= maximumHeight && window.frame.width() / ratio > minimumWidth)
            return window;
    }
    return std::nullopt;
}

QSize captureSize(const QSizeF& points)
{
    // 800 pixels at ratio 1.5 are 533.33 points, which gives 1066 and not 1067.
    return QSize(int(std::floor(points.width() * captureScale)), int(std::floor(points.height() * captureScale)));
}

Outcome capture(const QUrl& url, ScreenCapture& screen, qint64 ownPid, double devicePixelRatio)
{
    const double ratio = devicePixelRatio > 0 ? devicePixelRatio : 1;
    ScreenCaptureError error;
    const QList<ScreenWindow> windows = screen.dockPanelWindows(&error);
    // An empty domain means no error. An empty window list without an error passes this test and
    // ends as `hidden` below.
    if (!error.domain.isEmpty())
        return failure(error.description());
    const std::optional<ScreenWindow> window = dockWindow(windows, ownPid, ratio);
    if (!window)
        return failure(description(CaptureError::hidden));

    QImage image = screen.grabWindow(window->id, &error);
    if (!error.domain.isEmpty())
        return failure(error.description());
    const QSize size = captureSize(QSizeF(window->frame.size()) / ratio);
    // A frame of 800 by 100 pixels asks for 1600 by 200 at ratio 1, but for 800 by 100 at ratio 2,
    // where a grab of that size is left alone. A null image skips scaling and is reported by the
    // encoding step.
    if (!image.isNull() && image.size() != size)
        image = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QByteArray png = encodePng(image);
    if (png.isEmpty())
        return failure(description(CaptureError::encoding));

    const QString path = url.toLocalFile();
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return failure(QStringLiteral("Could not create the folder “%1”.").arg(folder));
    // Written beside the target and renamed over it: a file already there is
    // replaced whole or not at all.
    QSaveFile file(path);
    // The order matters: commit() is reached only after a complete write, and without it QSaveFile
    // discards its temporary file and leaves the target as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(png) != png.size() || !file.commit())
        return failure(QStringLiteral("Could not write “%1”: %2").arg(path, file.errorString()));
    return {true, capturedPrefix + path};
}

int report(const Outcome& outcome, std::FILE* standardOutput, std::FILE* standardError)
{
    const QByteArray line = (outcome.line + QLatin1Char('\n')).toLocal8Bit();
    std::fputs(line.constData(), standardOutput);
    // Flushed before the second stream is written, so the lines keep their order when both streams
    // lead to the same place.
    std::fflush(standardOutput);
    if (outcome.captured)
        return 0;
    std::fputs(line.constData(), standardError);
    std::fflush(standardError);
    return 1;
}

int run(const QUrl& url, ScreenCapture& screen, std::FILE* standardOutput, std::FILE* standardError)
{
    // Without a display the application object could not even start: say
    // so in the run's own words.
    if (!screen.preflight()) {
        const ScreenCaptureError error{ScreenCaptureError::platformDomain, ScreenCaptureError::noDisplayCode};
        return report(failure(error.description()), standardOutput, standardError);
    }
    // The display's scale (points per device pixel) is the one Qt gives the
    // running dock on the same display; no window is ever shown.
    static int argc = 3;
    // Static and writable because QGuiApplication refers to argc and argv for its whole life and
    // may remove the arguments it handles.
    static char name[] = "pierlane";
    static char platformFlag[] = "-platform";
    static char platform[] = "xcb";
    static char* argv[] = {name, platformFlag, platform, nullptr};
    std::unique_ptr<QGuiApplication> application;
    // An application object that already exists is used as it is; one made here is destroyed when
    // run() returns.
    if (!QCoreApplication::instance())
        application = std::make_unique<QGuiApplication>(argc, argv);
    const QScreen* primary = qGuiApp ? QGuiApplication::primaryScreen() : nullptr;
    const double ratio = primary ? primary->devicePixelRatio() : 1;
    return report(capture(url, screen, QCoreApplication::applicationPid(), ratio), standardOutput, standardError);
}

} // namespace pierlane::DockCapture
