#pragma once

// Pictures for the photo tests, made in a test's own temporary folder by the
// real ImageMagick and exiftool (scripts/setup installs both).

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstdint>

namespace pierlane::testsupport {

// Runs `program` with `arguments` (no shell); answers whether it ran and
// ended with status 0. A missing program fails the calling test.
inline bool runPhotoFixtureTool(const QString& program, const QStringList& arguments)
{
    const QString executable = QStandardPaths::findExecutable(program);
    EXPECT_FALSE(executable.isEmpty()) << program.toStdString() << " is not installed";
    if (executable.isEmpty())
        return false;
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(executable, arguments);
    if (!process.waitForStarted(30'000) || !process.waitForFinished(120'000))
        return false;
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// ImageMagick's convert with the given arguments, output last.
inline bool convertPhotoFixture(const QStringList& arguments)
{
    return runPhotoFixtureTool(QStringLiteral("convert"), arguments);
}

// A JPEG of two halves side by side: `left` colour on the left, `right` on
// the right, `width` x `height` pixels in all.
inline bool makeTwoToneJpeg(const QString& path, int width, int height, const QString& left, const QString& right)
{
    const QString half = QStringLiteral("%1x%2").arg(width / 2).arg(height);
    return convertPhotoFixture({QStringLiteral("-size"), half, QStringLiteral("xc:") + left, QStringLiteral("-size"),
                                half, QStringLiteral("xc:") + right, QStringLiteral("+append"),
                                QStringLiteral("-quality"), QStringLiteral("92"), path});
}

// Writes the EXIF orientation tag (1-8) into the picture at `path`.
inline bool tagPhotoOrientation(const QString& path, int orientation)
{
    return runPhotoFixtureTool(QStringLiteral("exiftool"),
                               {QStringLiteral("-overwrite_original"), QStringLiteral("-n"),
                                QStringLiteral("-Orientation=%1").arg(orientation), path});
}

// The EXIF orientation exiftool reads back, or -1.
inline int readPhotoOrientation(const QString& path)
{
    QProcess process;
    process.start(QStandardPaths::findExecutable(QStringLiteral("exiftool")),
                  {QStringLiteral("-n"), QStringLiteral("-s3"), QStringLiteral("-Orientation"), path});
    if (!process.waitForFinished(60'000))
        return -1;
    bool ok = false;
    const int value = process.readAllStandardOutput().trimmed().toInt(&ok);
    return ok ? value : -1;
}

inline QByteArray readPhotoFixture(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

inline bool writePhotoFixture(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(bytes) == bytes.size();
}

// Rewrites the frame size in a baseline or progressive JPEG's SOF marker, so
// that the header claims `width` x `height` while the file stays small.
inline bool claimJpegSize(QByteArray& jpeg, int width, int height)
{
    for (qsizetype i = 2; i + 9 < jpeg.size(); ++i) {
        const auto marker = static_cast<unsigned char>(jpeg[i + 1]);
        if (static_cast<unsigned char>(jpeg[i]) == 0xFF && (marker == 0xC0 || marker == 0xC2)) {
            jpeg[i + 5] = char((height >> 8) & 0xFF);
            jpeg[i + 6] = char(height & 0xFF);
            jpeg[i + 7] = char((width >> 8) & 0xFF);
            jpeg[i + 8] = char(width & 0xFF);
            return true;
        }
    }
    return false;
}

inline std::uint32_t photoFixtureCrc32(const QByteArray& bytes)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc ^= static_cast<unsigned char>(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xFFFFFFFFu;
}

// Rewrites a PNG's IHDR size (with a correct checksum) to claim `width` x
// `height`.
inline bool claimPngSize(QByteArray& png, quint32 width, quint32 height)
{
    // Signature (8), length (4), "IHDR" (4), then width and height.
    if (png.size() < 33 || png.mid(12, 4) != "IHDR")
        return false;
    for (int i = 0; i < 4; ++i) {
        png[16 + i] = char((width >> (24 - 8 * i)) & 0xFF);
        png[20 + i] = char((height >> (24 - 8 * i)) & 0xFF);
    }
    const std::uint32_t crc = photoFixtureCrc32(png.mid(12, 17));
    for (int i = 0; i < 4; ++i)
        png[29 + i] = char((crc >> (24 - 8 * i)) & 0xFF);
    return true;
}

// Whether `colour` is near `expected` (JPEG blurs edges and shades).
inline bool nearPhotoColour(const QColor& colour, const QColor& expected, int tolerance = 60)
{
    return std::abs(colour.red() - expected.red()) <= tolerance
        && std::abs(colour.green() - expected.green()) <= tolerance
        && std::abs(colour.blue() - expected.blue()) <= tolerance;
}

} // namespace pierlane::testsupport
