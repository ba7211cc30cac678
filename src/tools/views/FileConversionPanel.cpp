#include "tools/views/FileConversionPanel.h"

#include "dock/model/FileConversionModel.h"
#include "widgets/kit/DeskToolStyle.h"
#include "widgets/kit/WidgetStyle.h"

#include <QPainter>

namespace pierlane {

FileConversionPanel::FileConversionPanel(FileConversionModel* model, bool embedded, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_embedded(embedded)
{
    setObjectName(QStringLiteral("file-conversion-panel"));
}

FileConversionModel* FileConversionPanel::model() const
{
    return m_model;
}

void FileConversionPanel::setDropHighlighted(bool highlighted)
{
    if (m_dropHighlighted == highlighted)
        return;
    m_dropHighlighted = highlighted;
    update();
}

QSize FileConversionPanel::sizeHint() const
{
    return QSize(standaloneWidth, standaloneHeight);
}

void FileConversionPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), WidgetStyle::surface());
    if (m_dropHighlighted) {
        painter.setPen(QPen(DeskToolStyle::accent(), 2));
        painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
}

} // namespace pierlane
