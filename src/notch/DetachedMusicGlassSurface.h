#pragma once

// The rounded glass backdrop of the floating music player: from back to
// front a translucent lens, a diagonal wash of the album's two colours, the
// hosted player view and a hairline border. The wash fades to a new palette
// (at once with reduced motion); with reduced transparency the lens and the
// wash are hidden and the surface shows the window background colour.
// Without a compositor the window is cut to the rounded outline, so that no
// square corners show.

#include "music/AlbumPalette.h"
#include "platform/WindowCompositing.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QVariantAnimation;

namespace pierlane {

class SystemAppearance;

class DetachedMusicGlassSurface : public QWidget {
    Q_OBJECT

public:
    static constexpr double radius = 24;
    static constexpr double borderWidth = 0.5;
    static constexpr double borderOpacity = 0.12;
    static constexpr double primaryOpacity = 0.22;
    static constexpr double secondaryOpacity = 0.10;
    static constexpr int washFadeMs = 350;
    static constexpr double lensOpacity = 0.48;
    static constexpr double backgroundOpacity = 0.08;

    // Takes `content` as its child, filling the surface.
    // Follows the Reduce Motion and Reduce Transparency of `appearance`,
    // which outlives the surface.
    DetachedMusicGlassSurface(SystemAppearance& appearance, QWidget* content, QWidget* parent = nullptr);
    ~DetachedMusicGlassSurface() override;

    QWidget* content() const { return m_content; }

    // Recolours the wash: the primary colour at 22 % then the secondary at
    // 10 %, or clear without a palette. An unchanged palette changes nothing.
    void update(const std::optional<AlbumPalette>& palette);
    using QWidget::update;

    // Reads the system's reduce-transparency setting again.
    void refreshAccessibility();

    // The compositor consulted for the rounded window shape (none: an
    // in-memory one that reports a compositor).
    void setCompositing(WindowCompositing* compositing);

    // What is drawn now: the wash's two colours (mid-fade while fading), the
    // colours the wash heads for, whether the lens and wash show, and the
    // surface's own background colour.
    QColor washStart() const { return m_shownStart; }
    QColor washEnd() const { return m_shownEnd; }
    QColor washTargetStart() const { return m_targetStart; }
    QColor washTargetEnd() const { return m_targetEnd; }
    bool washFading() const;
    bool glassShown() const { return !m_reduceTransparency; }
    QColor backgroundColor() const;

    // The cut of a window of `size` (logical pixels) shown at device pixel
    // `ratio`: the rounded outline in device pixels, corners scaled with the
    // window so the cut follows the painted glass.
    static QRegion windowShape(QSize size, double ratio);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void applyShape();

    SystemAppearance& m_appearance;
    QWidget* m_content = nullptr;
    QWidget* m_edge = nullptr;
    QPointer<WindowCompositing> m_compositing;
    // Stands in while no compositing is set.
    std::unique_ptr<WindowCompositing> m_ownCompositing;
    std::optional<AlbumPalette> m_palette;
    bool m_hasPalette = false;
    QColor m_fromStart = Qt::transparent;
    QColor m_fromEnd = Qt::transparent;
    QColor m_targetStart = Qt::transparent;
    QColor m_targetEnd = Qt::transparent;
    QColor m_shownStart = Qt::transparent;
    QColor m_shownEnd = Qt::transparent;
    QVariantAnimation* m_fade = nullptr;
    bool m_reduceTransparency = false;
    // What the window was last given, so that a resize sends only changes;
    // forgotten when the window or the compositor changes.
    WId m_shapedWindow = 0;
    std::optional<QRegion> m_appliedShape;
    bool m_appliedBlur = false;
};

} // namespace pierlane
