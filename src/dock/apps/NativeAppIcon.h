#pragma once

// The picture of an application (or of any file), in colour or in grey,
// scaled to fit the space it is given keeping its aspect ratio, centred. It is
// left out of the accessibility tree: the button laid over it carries the
// application's name.

#include "widgets/kit/WidgetFaceCache.h"

#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QWidget>

namespace pierlane {

class NativeAppIcon : public QWidget {
    Q_OBJECT
public:
    explicit NativeAppIcon(const QString& path = {}, bool monochrome = false, QWidget* parent = nullptr);

    // Path of the application's .desktop file, or of any file or folder.
    QString path() const { return m_path; }
    void setPath(const QString& path);
    // Draw the icon without colour.
    bool monochrome() const { return m_monochrome; }
    void setMonochrome(bool monochrome);

    // Where an image of `imageSize` is drawn inside `available`: as large as
    // fits with its aspect kept, centred. The stock Notes application's
    // artwork sits high in its square, so its icon goes down by a fortieth of
    // the available height.
    static QRectF imageRect(const QSizeF& imageSize, const QSizeF& available, const QString& path);

    // Everything a paint reads: the picture of the last paint is drawn again
    // while it is unchanged.
    struct Look {
        QString path;
        bool monochrome = false;
        QSize size;
        qreal pixelRatio = 1; // the pixels the icon's image is asked for at
        qint64 icon = 0;      // the icon's key
        friend bool operator==(const Look&, const Look&) = default;
    };
    // How often the icon was drawn afresh.
    int faceRenders() const { return m_faceCache.renders(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_path;
    bool m_monochrome = false;
    KeyedFaceCache<Look> m_faceCache{this};
};

} // namespace pierlane
