#pragma once

// The drop shadow under a dock widget: a sibling view stacked just beneath
// the widget, as large as the widget and the shadow's reach, that paints the
// shadow of the widget's rounded shape from a nine-patch cache. Qt's drop
// shadow effect renders the widget into a picture and blurs it again on
// every paint, and a graphics effect that paints the widget straight through
// lands it in the wrong place when the widget is rendered into an image; a
// sibling view has neither problem. The widget hands in its shape (scaled as
// it is drawn), the shadow's look and how opaque its body is, and keeps the
// view beside itself (the view follows the widget's moves, parent and
// visibility). The cache is its owner's: the host of many widgets hands the
// same one to each, so that their shadows of one style are blurred once.

#include "widgets/kit/NinePatchShadow.h"

#include <QPointer>
#include <QWidget>

#include <memory>

namespace pierlane {

class WidgetShadowView : public QWidget {
    Q_OBJECT
public:
    struct Shadow {
        QSizeF size;                   // the casting shape at the widget's top-left corner
        double scale = 1;              // the shape is drawn scaled by this about its centre
        NinePatchShadow::Style style;
        double offsetY = 0;            // points, downward
        double opacity = 1;            // how opaque the casting body is
        friend bool operator==(const Shadow&, const Shadow&) = default;
    };

    // Follows `caster`: made in the caster's parent, beneath it. Paints from
    // `cache`; absent: a cache of its own.
    explicit WidgetShadowView(QWidget& caster, std::shared_ptr<NinePatchShadowCache> cache = nullptr);

    NinePatchShadowCache& cache() const { return *m_cache; }
    // Paints from `cache` from now on (absent: a cache of its own).
    void setCache(std::shared_ptr<NinePatchShadowCache> cache);

    const Shadow& shadow() const { return m_shadow; }
    // Takes a new shadow; repaints and moves only on a real change.
    void setShadow(const Shadow& shadow);
    // Whether anything is cast: a colour and a body to cast it.
    bool casts() const;
    // Where the view belongs now: around the caster, in its parent, shown
    // while the caster is shown and something is cast.
    void follow();

    // The area the shadow covers around a caster at the origin, in points.
    static QRectF coverage(const Shadow& shadow);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<QWidget> m_caster;
    std::shared_ptr<NinePatchShadowCache> m_cache;
    Shadow m_shadow;
};

} // namespace pierlane
