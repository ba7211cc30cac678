#include "devtools/render/NativeNotchHousing.h"

#include "devtools/stress/NativeToolsPreviewConfigure.h"
#include "notch/NotchOutline.h"

#include <QPainter>
#include <QVBoxLayout>

namespace pierlane {

namespace {

class HousingGround final : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override { NativeToolsPreview::paintHousing(*this); }
};

} // namespace

void NativeToolsPreview::paintHousing(QWidget& widget)
{
    const QRectF housing((widget.width() - syntheticCutoutWidth) / 2, 0, syntheticCutoutWidth, syntheticSafeTop);
    QPainter painter(&widget);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(NotchOutline{0}.path(housing), Qt::black);
}

std::unique_ptr<QWidget> NativeToolsPreview::overHousing(std::unique_ptr<QWidget> view)
{
    auto ground = std::make_unique<HousingGround>();
    ground->setObjectName(QStringLiteral("nativeToolsPreview.housing"));
    auto* fill = new QVBoxLayout(ground.get());
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(view.release());
    return ground;
}

} // namespace pierlane
