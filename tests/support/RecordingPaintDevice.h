#pragma once

// A paint device that keeps no pixels and counts what a paint asks of its
// engine: outlines (paths and polygons, each rasterised afresh), rectangle
// fills and image copies, with where each copy lands. Its system clip is
// what a widget's repaint of a region would get.

#include <QImage>
#include <QList>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPixmap>
#include <QRectF>
#include <QRegion>
#include <QSize>

namespace pierlane::testsupport {

class RecordingPaintEngine : public QPaintEngine {
public:
    RecordingPaintEngine()
        : QPaintEngine(QPaintEngine::AllFeatures)
    {
    }

    int outlines = 0;
    int rectangles = 0;
    QList<QRectF> imageTargets;

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPath(const QPainterPath&) override { ++outlines; }
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override { ++outlines; }
    void drawRects(const QRectF*, int count) override { rectangles += count; }
    void drawRects(const QRect*, int count) override { rectangles += count; }
    void drawPixmap(const QRectF& target, const QPixmap&, const QRectF&) override { imageTargets.append(target); }
    void drawImage(const QRectF& target, const QImage&, const QRectF&, Qt::ImageConversionFlags) override
    {
        imageTargets.append(target);
    }
    Type type() const override { return QPaintEngine::User; }
};

class RecordingPaintDevice : public QPaintDevice {
public:
    explicit RecordingPaintDevice(QSize size)
        : m_size(size)
    {
    }

    // What a repaint of `region` (in device pixels) may touch.
    void clipTo(const QRegion& region) { m_engine.setSystemClip(region); }
    RecordingPaintEngine& engine() { return m_engine; }
    QPaintEngine* paintEngine() const override { return &m_engine; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmWidthMM:
            return m_size.width() * 254 / 960;
        case PdmHeightMM:
            return m_size.height() * 254 / 960;
        case PdmNumColors:
            return 0;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        default:
            return QPaintDevice::metric(metric);
        }
    }

private:
    QSize m_size;
    mutable RecordingPaintEngine m_engine;
};

} // namespace pierlane::testsupport
