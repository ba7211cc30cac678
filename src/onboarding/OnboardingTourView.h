#pragma once

// The welcome tour's card: a segmented progress bar at the top, the current
// scene on the tour canvas in the middle, and the caption (counter, title,
// subtitle) beside the playback controls at the bottom, laid out in the
// 760 x 480 design size and scaled uniformly to the stage. The card grows
// out of the presentation's anchor when presented and shrinks back into it.
// Under no compositor the card is drawn solid and shown without fading.

#include "onboarding/OnboardingPlayback.h"
#include "onboarding/OnboardingSceneCanvas.h"

#include <QImage>
#include <QPixmap>
#include <QRegion>
#include <QVector>
#include <QPointF>
#include <QSizeF>
#include <QWidget>

#include <functional>

namespace pierlane {

class Animator;
class OnboardingProgressBar;
class OnboardingTourControls;
class SystemAppearance;

class OnboardingStagePresentation : public QObject {
    Q_OBJECT
public:
    explicit OnboardingStagePresentation(OnboardingPlayer& player, QObject* parent = nullptr)
        : QObject(parent)
        , m_player(player)
    {
    }

    OnboardingPlayer& player() const { return m_player; }
    bool presented() const { return m_presented; }
    void setPresented(bool presented)
    {
        if (presented == m_presented)
            return;
        m_presented = presented;
        emit presentedChanged(presented);
    }

    double scale = 0;
    QSizeF glass;
    QPointF anchor{0.5, 0};
    QSizeF collapsed{0.2, 0.05};

signals:
    void presentedChanged(bool presented);

private:
    OnboardingPlayer& m_player;
    bool m_presented = false;
};

struct OnboardingSceneTexts {
    QString title;
    QString subtitle;
    static OnboardingSceneTexts of(OnboardingScene scene);
};

// The caption's counter ("01 / 04") and its accessibility label.
QString onboardingSceneCounter(const OnboardingPlayback& playback);
QString onboardingCaptionLabel(const OnboardingPlayback& playback);

namespace OnboardingSceneView {
// Draws `scene` at `time` on the tour canvas in `target` (over the canvas's
// `backdrop` when one is given).
// `layers` as OnboardingCanvas::paint() takes them.
void paint(QPainter& painter, const QRectF& target, OnboardingScene scene, double time,
           const QPixmap* backdrop = nullptr, int layers = OnboardingCanvas::allLayers);
// Every symbol a frame of `scene` on the canvas may draw.
QVector<OnboardingSymbol> drawnSymbols(OnboardingScene scene);
} // namespace OnboardingSceneView

class OnboardingTourView : public QWidget {
    Q_OBJECT
public:
    static constexpr double designWidth = 760;
    static constexpr double designHeight = 480;
    // The scene's region and the caption row's top in design points.
    static QRectF sceneRect() { return QRectF(40, 40, 680, 326); }

    // `solid`: no compositor, so nothing may be translucent.
    OnboardingTourView(OnboardingStagePresentation& presentation, SystemAppearance& appearance, std::function<void()> skip,
                       bool solid, QWidget* parent = nullptr);
    ~OnboardingTourView() override;

    // The card's rectangle in the view (the glass, centred).
    QRectF cardRect() const;
    double cardOpacity() const;
    double cardScaleX() const;
    double cardScaleY() const;

    OnboardingTourControls* controls() const { return m_controls; }
    OnboardingProgressBar* progressBar() const { return m_progress; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void follow(const OnboardingPlayback& playback);
    void presentedChanged(bool presented);
    void place();
    void showChildren();
    bool reduceMotion() const;
    void paintCaption(QPainter& painter, const OnboardingPlayback& playback) const;
    void paintCard(QPainter& painter, const QRectF& card) const;
    void refreshCanvasBackdrop();
    void refreshStillLayers(const QRectF& card);
    // Grown in and fully shown: the card under the scene never moves.
    bool isStill() const;
    // The view's part a frame of the playback repaints: the stage.
    QRect stageRect() const;
    // The caption's part of the view.
    QRect captionRect() const;
    // Between scene changes: the frame of the playback drawn off screen
    // over the still canvas, and what of it differs from the one shown.
    bool framesOffScreen() const;
    void drawFrame(QImage& into) const;
    // During a change of scene: the two scenes cross-fading over the card.
    void drawCrossFade(QImage& into, double opacity, double fade) const;
    void showCurrentFrame();
    QRegion frameChanges(const QImage& drawn) const;

    OnboardingStagePresentation& m_presentation;
    SystemAppearance& m_appearance;
    std::function<void()> m_skip;
    bool m_solid = false;
    OnboardingPlayback m_playback;
    OnboardingProgressBar* m_progress = nullptr;
    OnboardingTourControls* m_controls = nullptr;
    Animator* m_opacity = nullptr;
    Animator* m_grow = nullptr;
    // The change of scene: the scene and caption before it fade out.
    Animator* m_sceneFade = nullptr;
    OnboardingPlayback m_previous;
    // The canvas's wallpaper and menu bar at the stage's size on screen.
    QPixmap m_canvasBackdrop;
    QSizeF m_canvasBackdropSize;
    // The card grown in and fully shown never moves: its backing (the card
    // alone) and, for the frames between scene changes, the card with the
    // empty canvas on it, drawn once at the view's pixel ratio and copied
    // under each frame instead of being filled afresh.
    QImage m_stillCard;
    QImage m_stillCanvas;
    QSize m_stillSize;
    QRectF m_stillCardRect;
    double m_stillScale = 0;
    // Remade with the still layers: the frames drawn over them are stale.
    int m_stillGeneration = 0;
    // The still canvas with the stage's edge over it, and the strips of
    // device pixels along the edge that its stroke may touch: a frame whose
    // content leaves a strip as the still canvas has it takes the strip from
    // here instead of stroking the whole edge again.
    QImage m_stillEdged;
    QVector<QRect> m_edgeStrips;
    // The stage in device pixels.
    QRect m_stageOnDevice;
    // The frame on screen and the next one, each the whole view's picture.
    QImage m_shown;
    QImage m_next;
    struct ShownFrame {
        OnboardingScene scene = OnboardingScene::notch;
        double time = -1;
        int generation = -1;
        friend bool operator==(const ShownFrame&, const ShownFrame&) = default;
    };
    ShownFrame m_shownFrame;
    ShownFrame currentFrame() const;
};

} // namespace pierlane
