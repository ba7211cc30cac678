#pragma once

// One fixed picture of sixteen widget faces in five rows under a small
// header, on a light grey card, so the faces can be compared at realistic
// sizes. The widget export draws it into a PNG file; it is never shown in a
// window of the running application.

#include "dock/model/WidgetKind.h"
#include "widgets/WidgetServices.h"
#include "widgets/kit/WidgetEnvironment.h"

#include <QFont>
#include <QImage>
#include <QSizeF>
#include <QList>
#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

namespace pierlane {

class DockStore;
class WidgetView;

class WidgetContactSheet : public QWidget {
    Q_OBJECT

public:
    // One face: the widget's kind and width, and the frame it is drawn in.
    struct Face {
        WidgetKind kind;
        double widgetWidth;
        double frameWidth;
        double previewHeight;

        friend bool operator==(const Face&, const Face&) = default;
    };

    static constexpr double padding = 28;
    static constexpr double rowSpacing = 18;
    static constexpr double faceSpacing = 12;
    static constexpr double headerBottomPadding = 6;
    static inline const QString title = QStringLiteral("PierLane / Native widgets");
    static inline const QString label = QStringLiteral("SAMPLE DATA");

    // The five rows of faces, in order.
    static const std::vector<std::vector<Face>>& rows();
    // A row's frames with the gaps between them.
    static double rowWidth(const std::vector<Face>& row);
    // The height of a row: its tallest frame.
    static double rowHeight(const std::vector<Face>& row);
    // The fixed greys of the card and its header, whatever the colour scheme.
    static QColor background();
    static QColor titleColor();
    static QColor labelColor();
    static QFont titleFont();
    static QFont labelFont();
    // The header's height: the taller of its two texts.
    static double headerHeight();
    // The whole sheet in points: the widest row and the stacked rows under
    // the header, inside the padding.
    static QSizeF sheetSize();

    // The faces draw from `services`.
    explicit WidgetContactSheet(DockStore& store, QWidget* parent = nullptr, const WidgetServices& services = {});

    // Whoever draws the sheet chooses the faces' environment; they get the
    // defaults until then.
    void setEnvironment(const WidgetEnvironment& environment);
    const QList<WidgetView*>& faces() const { return m_faces; }

    // The sheet drawn at `scale` device pixels per point, on a picture that
    // is not marked opaque.
    QImage renderImage(double scale);
    // Writes renderImage(scale) to a PNG file; the error's text, or nothing
    // when the file was written.
    std::optional<QString> renderPNG(const QString& path, double scale);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<WidgetView*> m_faces;
};

} // namespace pierlane
