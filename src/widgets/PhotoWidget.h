#pragma once

// The face of a photo widget: the picture the user chose, cropped to fill the
// rounded tile, or a quiet placeholder that invites a click. A click opens the
// photo choice. The face reads only the program's small copy of the picture,
// off the main thread, once each time the widget's photo changes.

#include "dock/model/DockConfiguration.h"
#include "dock/model/DockContentTarget.h"
#include "widgets/kit/WidgetEnvironment.h"
#include "widgets/kit/WidgetFaceCache.h"

#include <QImage>
#include <QWidget>

#include <optional>

class QPainter;

namespace pierlane {

class DockStore;
class SerialWorker;

class PhotoWidget : public QWidget {
    Q_OBJECT
public:
    static inline const QString loadingLabel = QStringLiteral("Loading photo\u2026");
    static inline const QString unavailableLabel =
        QStringLiteral("Photo unavailable \u00b7 choose another image");
    static inline const QString chooseLabel = QStringLiteral("Choose a photo");
    static inline const QString changePrefix = QStringLiteral("Change photo: ");
    static inline const QString placeholderText = QStringLiteral("Your photo");
    static inline const QString addSymbol = QStringLiteral("photo.badge.plus");
    static inline const QString unavailableSymbol = QStringLiteral("photo.badge.exclamationmark");
    // The placeholder names itself only on a tile at least this wide.
    static constexpr double captionMinimumWidth = 135;

    PhotoWidget(DockStore& store, const DockWidget& widget, double width, double height, QWidget* parent = nullptr);
    ~PhotoWidget() override;

    // The configuration the face belongs to; none: what the store shows.
    void setContentTarget(const std::optional<DockContentTarget>& target);
    void setEnvironment(const WidgetEnvironment& environment);

    // The tile's corner radius for a tile `height` points high.
    static double cornerRadius(double height);
    static bool showsCaption(double width) { return width >= captionMinimumWidth; }

    // The tooltip and accessibility label as they stand now.
    QString label() const;
    const DockWidget& widget() const { return m_widget; }
    bool hasImage() const { return !m_image.isNull(); }
    bool failed() const { return m_failed; }
    // Whether the face is waiting for the copy it last asked for.
    bool loading() const { return m_loading; }
    // Whether a click would open the photo choice now.
    bool clickable() const;

    // Everything a paint of the face reads: the picture of the last paint is
    // drawn again while it is unchanged.
    struct Look {
        QSize size;
        QRectF tile;
        double height = 0;
        qint64 image = 0; // the photo's copy, by its key
        bool preview = false;
        bool failed = false;
        bool dark = false;
        friend bool operator==(const Look&, const Look&) = default;
    };
    // How often the face was drawn afresh.
    int faceRenders() const { return m_faceCache.renders(); }

signals:
    // The copy of the current photo was read (or failed to be read).
    void loaded();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void followStore();
    void startLoading();
    void refreshLabel();
    QRectF tileRect() const;
    void paintPicture(QPainter& painter) const;

    DockStore& m_store;
    DockWidget m_widget;
    double m_width = 0;
    double m_height = 0;
    std::optional<DockContentTarget> m_contentTarget;
    WidgetEnvironment m_environment;
    QImage m_image;
    bool m_failed = false;
    bool m_loading = false;
    bool m_pressed = false;
    SerialWorker* m_reader = nullptr;
    KeyedFaceCache<Look> m_faceCache{this};
};

} // namespace pierlane
