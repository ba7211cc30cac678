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
#include <QTransform>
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
// `layers` as OnboardingCanvas::paint() takes them; `parts`: what of the
// canvas is drawn again (all of it when empty).
void paint(QPainter& painter, OnboardingSymbolPictures& symbols, const QRectF& target, OnboardingScene scene,
           double time, const QPixmap* backdrop = nullptr, int layers = OnboardingCanvas::allLayers,
           const OnboardingCanvasParts& parts = {});
// Every symbol a frame of `scene` on the canvas may draw.
QVector<OnboardingSymbol> drawnSymbols(OnboardingScene scene);
// Where on the canvas (in design points) the frame of `scene` at `to` may
// differ from its frame at `from`.
QVector<QRectF> changes(OnboardingScene scene, double from, double to);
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
    // On the still card every frame is drawn off screen: between scene
    // changes the playback's scene over the still canvas, during a change
    // the two scenes cross-fading; what of it differs from the frame shown
    // is repainted.
    // `over`, when given, holds the frame of the same scene at `overTime`
    // (it may be `into`): only what changed since is drawn again. `into`
    // differs from `over` only in `stale`, when given. Gives the device
    // pixels in which `into` may now differ from `over`.
    QRegion drawFrame(QImage& into, const OnboardingPlayback& playback, const QImage* over = nullptr,
                      double overTime = -1, const QRegion* stale = nullptr) const;
    // The device pixels of the stage where the frame of `scene` at `to` may
    // differ from the one at `from`; the whole stage when the frame cannot
    // be drawn in parts.
    QRegion changesOnDevice(OnboardingScene scene, double from, double to) const;
    // The canvas's design space on the view's device pixels, and the canvas.
    QTransform canvasPlace() const;
    QRectF canvasOnDevice() const;
    void drawCrossFade(QImage& into, double fade);
    // Gives the device pixels in which `into` may differ from m_shown.
    QRegion drawCurrentFrame(QImage& into);
    // Draws the next frame off screen and repaints what changed; false when
    // the frame on screen is not one drawn off screen.
    bool showNextFrame();
    // Where `drawn` differs from m_shown within `area`, in device pixels.
    QVector<QRect> frameChanges(const QImage& drawn, const QRegion& area) const;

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
    // The pictures of the symbols the scenes draw: a cache, filled by the
    // frames drawn in const paint steps.
    mutable OnboardingSymbolPictures m_symbols;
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
    // Where m_next may differ from m_shown, in device pixels.
    QRegion m_nextStale;
    // During a change of scene: the frames of the scene coming in and of
    // the one going, which stands still and is drawn once.
    QImage m_incoming;
    QImage m_outgoing;
    struct ShownFrame {
        OnboardingScene scene = OnboardingScene::notch;
        double time = -1;
        int generation = -1;
        // Below 1 during a change of scene, from the scene before it.
        double fade = 1;
        OnboardingScene previousScene = OnboardingScene::notch;
        double previousTime = -1;
        friend bool operator==(const ShownFrame&, const ShownFrame&) = default;
    };
    ShownFrame m_shownFrame;
    // What m_outgoing and m_incoming hold.
    ShownFrame m_outgoingFrame;
    ShownFrame m_incomingFrame;
    ShownFrame currentFrame() const;
    static ShownFrame steadyFrame(const OnboardingPlayback& playback, int generation);
};

} // namespace pierlane
