/*
 * Lays out a fixed table of widget faces as child views and renders the sheet to an image or a PNG
 * file. The static functions measure the sheet from the table and the header fonts, and the
 * constructor walks the same table with the same gaps to place the views, so a change to the
 * spacing must be made in both. paintEvent() draws only the card and the header; the views draw
 * themselves on top.
 */
#include "widgets/WidgetContactSheet.h"

#include "dock/model/DockConfiguration.h"
#include "widgets/WidgetView.h"

#include <QFontMetrics>
#include <QImageWriter>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace pierlane {

namespace {

using Kind = WidgetKind;

QFont sized(int pixels, QFont::Weight weight)
{
    QFont font;
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

} // namespace

const std::vector<std::vector<WidgetContactSheet::Face>>& WidgetContactSheet::rows()
{
    // Built once, on the first call. The columns are the kind, the width given to the widget, the
    // frame's width and the frame's height.
    static const std::vector<std::vector<Face>> table{
        {{Kind::battery, 64, 116, 88}, {Kind::cpu, 136, 162, 88}, {Kind::memory, 64, 116, 88},
         {Kind::controls, 200, 324, 88}},
        {{Kind::music, 200, 306, 88}, {Kind::focus, 124, 194, 88}, {Kind::weather, 100, 230, 88}},
        {{Kind::reminders, 250, 322, 98}, {Kind::calendar, 180, 282, 98}, {Kind::activity, 60, 126, 98}},
        {{Kind::stopwatch, 160, 226, 88}, {Kind::water, 100, 140, 88}, {Kind::fileSearch, 210, 290, 88}},
        {{Kind::clock, 90, 110, 88}, {Kind::apps, 152, 160, 88}, {Kind::files, 72, 108, 88}},
    };
    return table;
}

// The first row gives 116 + 162 + 116 + 324 = 718, plus three gaps of 12: 754.
double WidgetContactSheet::rowWidth(const std::vector<Face>& row)
{
    double width = 0;
    for (const Face& face : row)
        width += face.frameWidth;
    // size() is unsigned, so an empty row has to be caught before size() - 1 wraps round to a huge
    // count.
    return row.empty() ? 0 : width + faceSpacing * double(row.size() - 1);
}

double WidgetContactSheet::rowHeight(const std::vector<Face>& row)
{
    double height = 0;
    for (const Face& face : row)
        height = std::max(height, face.previewHeight);
    return height;
}

QColor WidgetContactSheet::background() { return QColor(232, 232, 232); }
QColor WidgetContactSheet::titleColor() { return QColor(51, 51, 51); }
QColor WidgetContactSheet::labelColor() { return QColor(119, 119, 119); }
QFont WidgetContactSheet::titleFont() { return sized(16, QFont::DemiBold); }
QFont WidgetContactSheet::labelFont() { return sized(9, QFont::Medium); }

// Depends on the fonts the system supplies, so the sheet's height can differ between machines
// while its width does not.
double WidgetContactSheet::headerHeight()
{
    return std::max(QFontMetrics(titleFont()).height(), QFontMetrics(labelFont()).height());
}

QSizeF WidgetContactSheet::sheetSize()
{
    double width = 0;
    double height = headerHeight() + headerBottomPadding;
    for (const std::vector<Face>& row : rows()) {
        width = std::max(width, rowWidth(row));
        // The spacing goes above each row, the first included, so the header stands 6 + 18 = 24
        // above the faces. With this table the sheet is 754 + 56 = 810 wide and 602 plus the
        // header high.
        height += rowSpacing + rowHeight(row);
    }
    return QSizeF(width + 2 * padding, height + 2 * padding);
}

WidgetContactSheet::WidgetContactSheet(DockStore& store, QWidget* parent, const WidgetServices& services)
    : QWidget(parent)
{
    setFixedSize(sizeHint());
    // Follows the sums in sheetSize() step by step; if the two part, faces run past the fixed size
    // or leave a gap.
    double y = padding + headerHeight() + headerBottomPadding;
    for (const std::vector<Face>& row : rows()) {
        y += rowSpacing;
        const double height = rowHeight(row);
        double x = padding;
        for (const Face& face : row) {
            DockWidget widget = DockWidget::create(face.kind);
            widget.width = face.widgetWidth;
            // The sheet owns each view as its parent; m_faces only points to them.
            auto* view = new WidgetView(store, services, widget, face.frameWidth, face.previewHeight, std::nullopt, this);
            // Faces of one row share its vertical centre.
            view->setGeometry(QRectF(x, y + (height - face.previewHeight) / 2, face.frameWidth, face.previewHeight)
                                  .toRect());
            m_faces.append(view);
            x += face.frameWidth + faceSpacing;
        }
        y += height;
    }
}

void WidgetContactSheet::setEnvironment(const WidgetEnvironment& environment)
{
    for (WidgetView* face : m_faces)
        face->setEnvironment(environment);
}

// Rounded up, so a fractional size never cuts off the last row or column of pixels.
QSize WidgetContactSheet::sizeHint() const
{
    const QSizeF size = sheetSize();
    return QSize(int(std::ceil(size.width())), int(std::ceil(size.height())));
}

void WidgetContactSheet::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), background());
    // Both texts share this rectangle, one aligned to each end, and are centred on the same line.
    const QRectF header(padding, padding, width() - 2 * padding, headerHeight());
    painter.setFont(titleFont());
    painter.setPen(titleColor());
    painter.drawText(header, Qt::AlignLeft | Qt::AlignVCenter, title);
    painter.setFont(labelFont());
    painter.setPen(labelColor());
    painter.drawText(header, Qt::AlignRight | Qt::AlignVCenter, label);
}

// Expects a positive, finite scale, which renderPNG() checks first. At scale 2 the 810 points of
// width become 1620 pixels.
QImage WidgetContactSheet::renderImage(double scale)
{
    const QSize size = sizeHint();
    QImage image(int(std::ceil(size.width() * scale)), int(std::ceil(size.height() * scale)),
                 QImage::Format_ARGB32_Premultiplied);
    // Set before rendering, so that painting stays in points and the picture fills all its pixels.
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    // DrawChildren alone leaves out the window background; the grey comes from paintEvent().
    render(&image, QPoint(), QRegion(), RenderFlags(DrawChildren));
    return image;
}

std::optional<QString> WidgetContactSheet::renderPNG(const QString& path, double scale)
{
    // The negated comparison also rejects NaN, which a plain scale <= 0 would let through;
    // infinity needs the second test.
    if (!(scale > 0) || !std::isfinite(scale))
        return QStringLiteral("The scale must be a positive number.");
    const QImage image = renderImage(scale);
    QImageWriter writer(path, "png");
    if (!writer.write(image))
        return writer.errorString();
    return std::nullopt;
}

} // namespace pierlane
