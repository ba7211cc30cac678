/*
 * Draws a plain filled panel and refers to a conversion model; painting and the size hint look at
 * neither the model nor the embedded flag.
 */
#include "dock/view/FileConversionPanel.h"

#include "dock/model/FileConversionModel.h"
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
    // Null once the model is destroyed, as the pointer is guarded.
    return m_model;
}

QSize FileConversionPanel::sizeHint() const
{
    return QSize(standaloneWidth, standaloneHeight);
}

void FileConversionPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), WidgetStyle::surface());
}

} // namespace pierlane
