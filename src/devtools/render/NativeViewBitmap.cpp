/*
 * Turns one view into a PNG file: it is placed under a caption in a hidden root, laid out, painted
 * into an image, encoded and put on disk. The view belongs to the root from the first step on, so
 * it is destroyed with it whether the later steps succeed or throw. Drawing and encoding report
 * failure by an empty result, which the outermost function turns into an exception. Both can also
 * be used alone, on a widget whose size is already set.
 */
#include "devtools/render/NativeViewBitmap.h"

#include "foundation/AtomicFile.h"
#include "widgets/kit/AppearancePalette.h"
#include "widgets/kit/DeskToolParts.h"
#include "widgets/kit/DeskToolStyle.h"
#include "widgets/kit/NativeTypography.h"
#include "widgets/kit/WidgetStyle.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QImageReader>
#include <QImageWriter>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <QWidget>

#include <cmath>
#include <limits>

namespace pierlane {

namespace {

// The hidden window: the appearance's window colour under the desk tools'
// canvas wash.
class BitmapRoot final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // The wash goes on second, over the window colour. Both fills are part of the paint event, so
    // they appear whichever background flag draw() passes to render().
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), palette().color(QPalette::Window));
        painter.fillRect(rect(), DeskToolStyle::canvas());
    }
};

// A frame of an exact size with the view in it: the view fills it as far as
// its own limits allow and is centred when it stays smaller.
class CentredFrame final : public QWidget {
public:
    // Ownership passes from the unique_ptr to the Qt parent set in the body. place() is called
    // directly because a hidden widget gets no resize event at the moment it is resized.
    CentredFrame(std::unique_ptr<QWidget> view, QSize size, QWidget* parent)
        : QWidget(parent)
        , m_view(view.release())
    {
        m_view->setParent(this);
        setFixedSize(size);
        place();
    }

protected:
    void resizeEvent(QResizeEvent*) override { place(); }

private:
    void place()
    {
        // The minimum is applied last and wins. In a 300 by 200 frame, a view limited to 240 by
        // 120 sits at (30, 40); one at least 320 wide keeps that width and starts at x = -10,
        // overhanging both sides equally.
        const QSize fitted = size().boundedTo(m_view->maximumSize()).expandedTo(m_view->minimumSize());
        m_view->setGeometry(QRect(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted));
    }

    QWidget* m_view;
};

// Rounds up so that a fraction of a point is never cut off: 300.2 by 180 becomes 301 by 180.
QSize wholePoints(QSizeF size)
{
    return QSize(int(std::ceil(size.width())), int(std::ceil(size.height())));
}

// Lays out every layout of the tree, outer ones first, so that each inner
// widget has its size before its own layout runs.
void layOut(QWidget& root)
{
    // Activating an inner layout can change what an outer one should do, so a second pass goes
    // over the tree again.
    for (int pass = 0; pass < 2; ++pass) {
        if (root.layout())
            root.layout()->activate();
        for (QWidget* child : root.findChildren<QWidget*>()) {
            if (child->layout())
                child->layout()->activate();
        }
        // No event loop runs before the drawing, so pending layout requests are delivered here.
        // The null receiver means those of every object in this thread; posted events of other
        // types stay queued.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
}

} // namespace

qint64 NativeToolsPreview::bitmapLimitBytes()
{
    // Widened before multiplying: a limit of 2048 MiB is 2147483648 bytes, one more than a 32-bit
    // int holds.
    return qint64(QImageReader::allocationLimit()) * 1024 * 1024;
}

QString NativeToolsPreview::caption(const QString& name)
{
    return QCoreApplication::translate("NativeToolsPreview", "NATIVE VIEW BITMAP \u00b7 %1 \u00b7 Not a desktop capture")
        .arg(name);
}

QString NativeToolsPreview::filePath(const QUrl& directory, const QString& name)
{
    return QDir(directory.toLocalFile()).filePath(name + fileSuffix);
}

std::unique_ptr<QWidget> NativeToolsPreview::compose(std::unique_ptr<QWidget> view, QSizeF size, const QString& name,
                                                     NativeColorScheme scheme)
{
    const bool dark = scheme == NativeColorScheme::dark;
    const QSize frame = wholePoints(size);
    auto root = std::make_unique<BitmapRoot>();
    root->setObjectName(QStringLiteral("nativeViewBitmap.root"));
    root->setPalette(AppearancePalette::palette(dark));
    auto* column = new QVBoxLayout(root.get());
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* label = new QLabel(caption(name), root.get());
    label->setObjectName(QStringLiteral("nativeViewBitmap.caption"));
    label->setFont(NativeTypography::systemFont(captionPoints));
    DeskToolParts::setTextColour(label, WidgetStyle::secondary(dark));
    const int inset = int(captionInset);
    label->setContentsMargins(inset, inset, inset, inset);
    label->setFixedHeight(int(captionStrip));
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    column->addWidget(label);
    column->addWidget(new CentredFrame(std::move(view), frame, root.get()), 0, Qt::AlignLeft | Qt::AlignTop);
    // A size of 300 by 180.5 gives a 300 by 181 frame and a 300 by 221 root. The layout is not run
    // here; draw() does that.
    root->resize(frame.width(), frame.height() + int(captionStrip));
    return root;
}

QImage NativeToolsPreview::draw(QWidget& root, double scale, bool windowBackground)
{
    // Written as a negation so that NaN, which fails every comparison, is caught along with zero
    // and negative scales.
    if (!(scale > 0) || !std::isfinite(scale))
        scale = 1;
    const QSize pixels(int(std::ceil(root.width() * scale)), int(std::ceil(root.height() * scale)));
    // Checked before anything is allocated, at four bytes a pixel: a 300 by 220 root at scale 2
    // needs 600 * 440 * 4 = 1056000 bytes.
    if (pixels.isEmpty() || qint64(pixels.width()) * pixels.height() * 4 > bitmapLimitBytes())
        return {};
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    // Set before painting, so that the painter maps points to pixels by itself.
    image.setDevicePixelRatio(scale);
    // A new QImage holds uninitialised memory, which would show wherever nothing is painted.
    image.fill(Qt::transparent);
    root.ensurePolished();
    layOut(root);
    root.render(&image, QPoint(), QRegion(),
                windowBackground ? QWidget::DrawWindowBackground | QWidget::DrawChildren : QWidget::DrawChildren);
    return image;
}

QByteArray NativeToolsPreview::encodePNG(const QImage& image)
{
    if (image.isNull())
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly))
        return {};
    QImageWriter writer(&buffer, "png");
    // A failed write may have left some bytes in the buffer, so a fresh empty array is returned
    // instead of `bytes`.
    if (!writer.write(image))
        return {};
    return bytes;
}

void NativeToolsPreview::write(std::unique_ptr<QWidget> view, QSizeF size, const QString& name, const QUrl& directory,
                               NativeColorScheme scheme)
{
    // The window goes on every path: it is owned here.
    const std::unique_ptr<QWidget> root = compose(std::move(view), size, name, scheme);
    // The file is touched only after drawing and encoding have both succeeded, so a failure in
    // either leaves an earlier picture as it was.
    const QImage image = draw(*root, qGuiApp ? qGuiApp->devicePixelRatio() : 1.0);
    if (image.isNull())
        throw NativeToolsPreviewError::writer(NativeToolsPreviewError::noBitmap);
    const QByteArray png = encodePNG(image);
    if (png.isEmpty())
        throw NativeToolsPreviewError::writer(NativeToolsPreviewError::noPNGData);
    const FileStatus written = AtomicFile::write(filePath(directory, name), png);
    if (!written)
        throw NativeToolsPreviewError::fileSystem(written.error);
}

} // namespace pierlane
