#pragma once

// Pixel probes shared by the drawing tests: plain pictures to draw from, a
// colour match with a tolerance, a pixel count over an area, and a private
// folder for media files.

#include <gtest/gtest.h>

#include <QColor>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QUrl>

#include <cstdlib>
#include <functional>

namespace pierlane::frameprobes {

// Within `tolerance` of the colour on each channel.
inline bool near(QRgb pixel, QColor color, int tolerance = 8)
{
    return std::abs(qRed(pixel) - color.red()) <= tolerance && std::abs(qGreen(pixel) - color.green()) <= tolerance &&
           std::abs(qBlue(pixel) - color.blue()) <= tolerance;
}

inline QImage filled(int width, int height, QColor color)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

inline int countPixels(const QImage& image, const QRect& area, const std::function<bool(QRgb)>& test)
{
    int count = 0;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            count += test(image.pixel(x, y)) ? 1 : 0;
    return count;
}

class MediaFolder : public testing::Test {
protected:
    QTemporaryDir folder;

    QUrl file(const QString& name, const QByteArray& bytes)
    {
        QFile f(folder.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return QUrl::fromLocalFile(f.fileName());
    }

    // A PNG of one colour.
    QUrl picture(const QString& name, QSize size, QColor color)
    {
        const QString path = folder.filePath(name);
        EXPECT_TRUE(filled(size.width(), size.height(), color).save(path, "PNG"));
        return QUrl::fromLocalFile(path);
    }
};

} // namespace pierlane::frameprobes
