#include "onboarding/OnboardingTourView.h"

#include "foundation/Animation.h"
#include "onboarding/OnboardingSceneCanvas.h"
#include "onboarding/OnboardingSceneDesktop.h"
#include "onboarding/OnboardingSceneDock.h"
#include "onboarding/OnboardingSceneNotch.h"
#include "onboarding/OnboardingSceneRecorder.h"
#include "onboarding/OnboardingSceneTools.h"
#include "onboarding/OnboardingTourControls.h"
#include "platform/SystemAppearance.h"
#include "widgets/kit/DeskToolStyle.h"
#include "widgets/kit/WidgetStyle.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QSemaphore>
#include <QTextLayout>
#include <QThreadPool>
#include <QTimer>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <utility>

namespace pierlane {

namespace {

constexpr double cardRadius = 30;
constexpr double captionLeft = 40;
constexpr double captionTop = 366 + 18;
constexpr double captionSpacing = 18;
constexpr double fadeInDelay = 0.1;
constexpr double fadeInDuration = 0.28;
constexpr double fadeOutDuration = 0.16;
constexpr double sceneFadeDuration = 0.35;
const Spring growSpring{0.5, 1.0};

// The pictures here are all of 32 bits a pixel.
void copyPixels(const QImage& from, QImage& to, const QRect& area)
{
    const size_t bytes = size_t(area.width()) * 4;
    for (int y = area.top(); y <= area.bottom(); ++y)
        std::memcpy(to.scanLine(y) + size_t(area.left()) * 4, from.constScanLine(y) + size_t(area.left()) * 4, bytes);
}

bool samePixels(const QImage& a, const QImage& b, const QRect& area)
{
    const size_t bytes = size_t(area.width()) * 4;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        if (std::memcmp(a.constScanLine(y) + size_t(area.left()) * 4, b.constScanLine(y) + size_t(area.left()) * 4,
                        bytes)
            != 0)
            return false;
    }
    return true;
}


// The rows in which `a` and `b` differ inside `area`, gathered into bands (a
// few unchanged rows between two changed ones join them), each as wide as
// what differs in it; in device pixels.
QVector<QRect> differingBands(const QImage& a, const QImage& b, const QRect& area)
{
    constexpr int joinedGap = 8;
    QVector<QRect> bands;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto* p = reinterpret_cast<const quint32*>(a.constScanLine(y));
        const auto* q = reinterpret_cast<const quint32*>(b.constScanLine(y));
        if (std::memcmp(p + area.left(), q + area.left(), size_t(area.width()) * 4) == 0)
            continue;
        int first = area.left();
        while (p[first] == q[first])
            ++first;
        int last = area.right();
        while (p[last] == q[last])
            --last;
        const QRect row(first, y, last - first + 1, 1);
        if (!bands.isEmpty() && y - bands.last().bottom() <= joinedGap)
            bands.last() = bands.last().united(row);
        else
            bands.append(row);
    }
    return bands;
}

QFont pixelFont(double size, QFont::Weight weight = QFont::Normal)
{
    QFont font;
    font.setPixelSize(std::max(1, int(std::lround(size))));
    font.setWeight(weight);
    return font;
}

} // namespace

OnboardingSceneTexts OnboardingSceneTexts::of(OnboardingScene scene)
{
    switch (scene) {
    case OnboardingScene::notch:
        return {QStringLiteral("A little more from your notch."),
                QStringLiteral("Music, files and quick controls, just a glance away.")};
    case OnboardingScene::dock:
        return {QStringLiteral("Your day, within reach."),
                QStringLiteral("Apps, music and widgets. Make room for what matters.")};
    case OnboardingScene::recorder:
        return {QStringLiteral("Record from the notch."), QStringLiteral("Start a capture, then review the clip.")};
    case OnboardingScene::tools:
        return {QStringLiteral("Small tools. Fewer detours."),
                QStringLiteral("Capture text, keep a note, or read your next script.")};
    }
    return {};
}

QString onboardingSceneCounter(const OnboardingPlayback& playback)
{
    return QStringLiteral("0%1 / 0%2").arg(int(playback.scene()) + 1).arg(playback.sceneCount());
}

QString onboardingCaptionLabel(const OnboardingPlayback& playback)
{
    const OnboardingSceneTexts texts = OnboardingSceneTexts::of(playback.scene());
    return QStringLiteral("%1 %2 Scene %3 of %4.")
        .arg(texts.title, texts.subtitle)
        .arg(int(playback.scene()) + 1)
        .arg(playback.sceneCount());
}

void OnboardingSceneView::paint(QPainter& painter, OnboardingSymbolPictures& symbols, const QRectF& target,
                                OnboardingScene scene, double time,
                                const QPixmap* backdrop, int layers, const OnboardingCanvasParts& parts)
{
    OnboardingCanvas::paint(painter, symbols, target, [&symbols, scene, time, &parts](QPainter& p) {
        switch (scene) {
        case OnboardingScene::notch:
            OnboardingNotchScene::paint(p, symbols, time, parts);
            break;
        case OnboardingScene::dock:
            OnboardingDockScene::paint(p, symbols, time, parts);
            break;
        case OnboardingScene::recorder:
            OnboardingRecordScene::paint(p, symbols, time, parts);
            break;
        case OnboardingScene::tools:
            OnboardingToolsScene::paint(p, symbols, time, parts);
            break;
        }
    }, backdrop, layers);
}

QVector<OnboardingSymbol> OnboardingSceneView::drawnSymbols(OnboardingScene scene)
{
    QVector<OnboardingSymbol> symbols = OnboardingMenuBar::drawnSymbols();
    switch (scene) {
    case OnboardingScene::notch:
        symbols += OnboardingNotchScene::drawnSymbols();
        break;
    case OnboardingScene::dock:
        symbols += OnboardingDockScene::drawnSymbols();
        break;
    case OnboardingScene::recorder:
        symbols += OnboardingRecordScene::drawnSymbols();
        break;
    case OnboardingScene::tools:
        symbols += OnboardingToolsScene::drawnSymbols();
        break;
    }
    return symbols;
}

QVector<QRectF> OnboardingSceneView::changes(OnboardingScene scene, double from, double to)
{
    switch (scene) {
    case OnboardingScene::notch:
        return OnboardingNotchScene::changes(from, to);
    case OnboardingScene::dock:
        return OnboardingDockScene::changes(from, to);
    case OnboardingScene::recorder:
        return OnboardingRecordScene::changes(from, to);
    case OnboardingScene::tools:
        return OnboardingToolsScene::changes(from, to);
    }
    return {};
}

OnboardingTourView::OnboardingTourView(OnboardingStagePresentation& presentation, SystemAppearance& appearance,
                                       std::function<void()> skip, bool solid, QWidget* parent)
    : QWidget(parent)
    , m_presentation(presentation)
    , m_appearance(appearance)
    , m_skip(std::move(skip))
    , m_solid(solid)
    , m_playback(presentation.player().playback())
    , m_opacity(new Animator(0, this))
    , m_grow(new Animator(0, this))
    , m_sceneFade(new Animator(1, this))
{
    setObjectName(QStringLiteral("onboarding-tour"));
    if (!m_solid)
        setAttribute(Qt::WA_TranslucentBackground);
    OnboardingPlayer& player = presentation.player();
    m_progress = new OnboardingProgressBar([&player](int i) { player.jumpTo(i); }, this);
    m_controls = new OnboardingTourControls(
        appearance, false, true,
        {[&player] { player.back(); }, [&player] { player.togglePause(); }, [&player] { player.next(); },
         [this] {
             if (m_skip)
                 m_skip();
         }},
        this);
    // The controls show once the card has grown in: they do not scale with it.
    m_progress->hide();
    m_controls->hide();

    connect(&player, &OnboardingPlayer::playbackChanged, this, &OnboardingTourView::follow);
    connect(&presentation, &OnboardingStagePresentation::presentedChanged, this, &OnboardingTourView::presentedChanged);
    connect(m_opacity, &Animator::valueChanged, this, [this] { update(); });
    connect(m_grow, &Animator::valueChanged, this, [this] { update(); });
    connect(m_sceneFade, &Animator::valueChanged, this, [this] {
        // On the still card only the scenes and the captions cross-fade.
        if (isStill()) {
            if (!isVisible() || !showNextFrame())
                update(stageRect());
            update(captionRect());
        } else {
            update();
        }
    });
    connect(m_opacity, &Animator::finished, this, [this] {
        if (m_presentation.presented())
            showChildren();
    });
    connect(&appearance, &SystemAppearance::settingsChanged, this,
            [this] { m_presentation.player().setReduceMotion(m_appearance.reduceMotion()); });
    player.setReduceMotion(appearance.reduceMotion());
    follow(player.playback());
}

OnboardingTourView::~OnboardingTourView() = default;

bool OnboardingTourView::reduceMotion() const
{
    return m_appearance.reduceMotion();
}

QRectF OnboardingTourView::cardRect() const
{
    const QSizeF glass = m_presentation.glass;
    return QRectF(width() / 2.0 - glass.width() / 2, height() / 2.0 - glass.height() / 2, glass.width(), glass.height());
}

double OnboardingTourView::cardOpacity() const
{
    return m_opacity->value();
}

double OnboardingTourView::cardScaleX() const
{
    const double g = m_grow->value();
    return m_presentation.collapsed.width() + (1 - m_presentation.collapsed.width()) * g;
}

double OnboardingTourView::cardScaleY() const
{
    const double g = m_grow->value();
    return m_presentation.collapsed.height() + (1 - m_presentation.collapsed.height()) * g;
}

void OnboardingTourView::showChildren()
{
    m_progress->show();
    m_controls->show();
    place();
}

void OnboardingTourView::presentedChanged(bool presented)
{
    // Without a compositor nothing can fade: the card is there or not.
    const bool still = m_solid;
    m_opacity->setReduceMotion(still);
    m_grow->setReduceMotion(still || reduceMotion());
    if (presented) {
        if (reduceMotion() || still)
            m_grow->jumpTo(1);
        else
            m_grow->animateTo(1, growSpring);
        if (still) {
            m_opacity->jumpTo(1);
            showChildren();
        } else {
            QTimer::singleShot(int(fadeInDelay * 1000), this, [this] {
                if (m_presentation.presented())
                    m_opacity->animateTo(1, EaseOut{fadeInDuration});
            });
        }
    } else {
        m_progress->hide();
        m_controls->hide();
        if (!reduceMotion() && !still)
            m_grow->animateTo(0, growSpring);
        m_opacity->animateTo(0, EaseOut{fadeOutDuration});
    }
    update();
}

void OnboardingTourView::follow(const OnboardingPlayback& playback)
{
    const bool sceneChanged = playback.scene() != m_playback.scene();
    const OnboardingPlayback before = m_playback;
    m_playback = playback;
    m_progress->setPlayback(playback);
    m_controls->setPlayback(playback);
    setAccessibleDescription(onboardingCaptionLabel(playback));
    if (sceneChanged)
        place();
    if (sceneChanged && !reduceMotion()) {
        // The scene going out stands still while it fades: when the frame on
        // screen is its frame, that is the picture that fades.
        m_previous = before;
        const ShownFrame going = steadyFrame(before, m_stillGeneration);
        if (m_shownFrame == going && !m_outgoing.isNull()) {
            copyPixels(m_shown, m_outgoing, m_stageOnDevice);
            m_outgoingFrame = going;
        }
        m_sceneFade->jumpTo(0);
        m_sceneFade->animateTo(1, EaseOut{sceneFadeDuration});
    } else if (isVisible() && isStill() && showNextFrame()) {
        // Only what differs from the frame on screen is repainted: most
        // of a scene holds still while a part of it moves, and a frame
        // in which nothing visible moved repaints nothing.
    } else {
        update(stageRect());
    }
    // The caption changes with the scene; the bar and the controls repaint
    // themselves.
    if (sceneChanged && isStill())
        update(captionRect());
    else if (sceneChanged)
        update();
}

bool OnboardingTourView::showNextFrame()
{
    const int generation = m_stillGeneration;
    refreshStillLayers(cardRect());
    if (generation != m_stillGeneration || m_shownFrame.generation != m_stillGeneration)
        return false;
    const QRegion drawn = drawCurrentFrame(m_next);
    const QVector<QRect> bands = frameChanges(m_next, drawn);
    std::swap(m_shown, m_next);
    m_shownFrame = currentFrame();
    // The frame before is now the next picture: it differs from the one
    // shown where the frame changed, and is brought up to it there alone.
    m_nextStale = QRegion();
    m_nextStale.setRects(bands.constData(), int(bands.size()));
    const double ratio = m_shown.devicePixelRatio();
    QRegion changed;
    for (const QRect& band : bands)
        changed += QRectF(band.x() / ratio, band.y() / ratio, band.width() / ratio, band.height() / ratio).toAlignedRect();
    if (!changed.isEmpty())
        update(changed);
    return true;
}

bool OnboardingTourView::isStill() const
{
    return !m_presentation.glass.isEmpty() && m_presentation.scale > 0 && m_opacity->value() >= 1 && cardScaleX() == 1
           && cardScaleY() == 1;
}

QRect OnboardingTourView::stageRect() const
{
    const QRectF card = cardRect();
    const double s = m_presentation.scale;
    const QRectF scene(card.left() + sceneRect().left() * s, card.top() + sceneRect().top() * s,
                       sceneRect().width() * s, sceneRect().height() * s);
    return scene.toAlignedRect().adjusted(-1, -1, 1, 1);
}

QRect OnboardingTourView::captionRect() const
{
    const QRectF card = cardRect();
    const double s = m_presentation.scale;
    const QRectF caption(captionLeft, captionTop, designWidth - 2 * captionLeft, designHeight - captionTop);
    return QRectF(card.topLeft() + caption.topLeft() * s, caption.size() * s).toAlignedRect().adjusted(-2, -2, 2, 2);
}

OnboardingTourView::ShownFrame OnboardingTourView::steadyFrame(const OnboardingPlayback& playback, int generation)
{
    return {playback.scene(), playback.sceneTime(), generation};
}

OnboardingTourView::ShownFrame OnboardingTourView::currentFrame() const
{
    ShownFrame frame = steadyFrame(m_playback, m_stillGeneration);
    const double fade = m_sceneFade->value();
    if (fade < 1) {
        frame.fade = fade;
        frame.previousScene = m_previous.scene();
        frame.previousTime = m_previous.sceneTime();
    }
    return frame;
}

namespace {

// Qt's raster engine hands each tall fill to the global thread pool in
// slices and waits for them, unless it already runs on one of the pool's
// threads: the waking costs more than the filling. One wake-up a frame
// instead; with no thread free the frame is drawn here.
void drawOnPool(const std::function<void()>& draw)
{
    QSemaphore drawn;
    if (QThreadPool::globalInstance()->tryStart([&] {
            draw();
            drawn.release();
        }))
        drawn.acquire();
    else
        draw();
}

} // namespace

QRegion OnboardingTourView::drawCurrentFrame(QImage& into)
{
    const double fade = m_sceneFade->value();
    if (fade < 1) {
        drawCrossFade(into, fade);
        return QRegion(m_stageOnDevice);
    }
    // Drawn over an earlier frame of the same scene where there is one.
    const ShownFrame now = steadyFrame(m_playback, m_stillGeneration);
    const auto sameScene = [&](const ShownFrame& frame) {
        return frame.generation == now.generation && frame.scene == now.scene && frame.fade >= 1 && frame.time >= 0;
    };
    if (&into != &m_shown && sameScene(m_shownFrame))
        return drawFrame(into, m_playback, &m_shown, m_shownFrame.time, &into == &m_next ? &m_nextStale : nullptr);
    if (&into != &m_incoming && sameScene(m_incomingFrame))
        drawFrame(into, m_playback, &m_incoming, m_incomingFrame.time);
    else
        drawFrame(into, m_playback);
    return QRegion(m_stageOnDevice);
}

void OnboardingTourView::drawCrossFade(QImage& into, double fade)
{
    // Each scene as a frame between scene changes draws it: the one going
    // once, the one coming in as it moves. Where they are the same picture
    // the fade is that picture; elsewhere the scene going out fades over the
    // one coming in, and the new one fades in over both.
    const ShownFrame going = steadyFrame(m_previous, m_stillGeneration);
    if (m_outgoingFrame != going) {
        drawFrame(m_outgoing, m_previous);
        m_outgoingFrame = going;
    }
    if (fade <= 0) {
        // The scene going out, whole.
        copyPixels(m_outgoing, into, m_stageOnDevice);
        return;
    }
    const ShownFrame coming = steadyFrame(m_playback, m_stillGeneration);
    if (m_incomingFrame.generation == coming.generation && m_incomingFrame.scene == coming.scene
        && m_incomingFrame.time >= 0)
        drawFrame(m_incoming, m_playback, &m_incoming, m_incomingFrame.time);
    else
        drawFrame(m_incoming, m_playback);
    m_incomingFrame = coming;
    copyPixels(m_incoming, into, m_stageOnDevice);
    const QVector<QRect> bands = differingBands(m_incoming, m_outgoing, m_stageOnDevice);
    if (bands.isEmpty())
        return;
    QRegion differs;
    differs.setRects(bands.constData(), int(bands.size()));
    // Drawn in device pixels, where the bands are.
    QImage device(into.bits(), into.width(), into.height(), into.bytesPerLine(), into.format());
    const QImage outgoing(m_outgoing.constBits(), m_outgoing.width(), m_outgoing.height(), m_outgoing.bytesPerLine(),
                          m_outgoing.format());
    const QImage incoming(m_incoming.constBits(), m_incoming.width(), m_incoming.height(), m_incoming.bytesPerLine(),
                          m_incoming.format());
    QPainter painter(&device);
    painter.setClipRegion(differs);
    painter.setOpacity(1 - fade);
    painter.drawImage(m_stageOnDevice.topLeft(), outgoing, m_stageOnDevice);
    painter.setOpacity(fade);
    painter.drawImage(m_stageOnDevice.topLeft(), incoming, m_stageOnDevice);
}

QTransform OnboardingTourView::canvasPlace() const
{
    // Where the content is drawn: the card, the stage in it, the canvas
    // fitted in the stage.
    const double ratio = devicePixelRatioF();
    const QRectF stage = sceneRect();
    const double k = OnboardingCanvas::scale(stage.size());
    QTransform place;
    place.scale(ratio, ratio);
    place.translate(cardRect().left(), cardRect().top());
    place.scale(m_presentation.scale, m_presentation.scale);
    place.translate(stage.center().x(), stage.center().y());
    place.scale(k, k);
    place.translate(-OnboardingCanvas::designWidth / 2, -OnboardingCanvas::designHeight / 2);
    return place;
}

QRectF OnboardingTourView::canvasOnDevice() const
{
    return canvasPlace().mapRect(QRectF(0, 0, OnboardingCanvas::designWidth, OnboardingCanvas::designHeight));
}

QRegion OnboardingTourView::changesOnDevice(OnboardingScene scene, double from, double to) const
{
    const double ratio = devicePixelRatioF();
    // Drawn in parts only where a part's edge falls between device pixels
    // and points alike: the clip is given in points.
    const int step = int(std::lround(ratio));
    if (step < 1 || std::abs(ratio - step) > 1e-9)
        return QRegion(m_stageOnDevice);
    const QTransform place = canvasPlace();
    QRegion changed;
    for (const QRectF& part : OnboardingSceneView::changes(scene, from, to)) {
        // A pixel more on each side for the soft edges, out to whole points.
        const QRectF onDevice = place.mapRect(part).adjusted(-2, -2, 2, 2);
        const int left = int(std::floor(onDevice.left() / step)) * step;
        const int top = int(std::floor(onDevice.top() / step)) * step;
        const int right = int(std::ceil(onDevice.right() / step)) * step;
        const int bottom = int(std::ceil(onDevice.bottom() / step)) * step;
        changed += QRect(left, top, right - left, bottom - top);
    }
    return changed.intersected(m_stageOnDevice);
}

QRegion OnboardingTourView::drawFrame(QImage& into, const OnboardingPlayback& playback, const QImage* over,
                                      double overTime, const QRegion* stale) const
{
    // Over the still canvas, the content without the stage's edge: where the
    // content leaves a strip along the edge as it was, the strip comes edged
    // from the still picture; the edge is stroked only over the others.
    // Over an earlier frame only the parts that changed since are drawn,
    // clipped: a part drawn alone is the same pixels as drawn in the whole.
    QRegion area(m_stageOnDevice);
    const bool inParts = over != nullptr;
    if (inParts) {
        area = changesOnDevice(playback.scene(), overTime, playback.sceneTime());
        if (over != &into) {
            if (stale) {
                for (const QRect& part : *stale)
                    copyPixels(*over, into, part.intersected(m_stageOnDevice));
            } else {
                copyPixels(*over, into, m_stageOnDevice);
            }
        }
        if (area.isEmpty())
            return area;
        // Qt strokes thin lines from where they enter the clip's bounds:
        // with the bounds of the whole canvas, as a whole frame has them,
        // the stroke's soft pixels come out the same. A point on each of the
        // canvas's sides, drawn again too, gives them; they are where the
        // scenes draw nothing, near the top left.
        const QRectF canvas = canvasOnDevice();
        const int step = std::max(1, int(std::lround(into.devicePixelRatio())));
        const auto point = [step](double x, double y) {
            return QRect(int(std::floor(x / step)) * step, int(std::floor(y / step)) * step, step, step);
        };
        const double nearLeft = canvas.left() + 0.05 * canvas.width();
        const double nearTop = canvas.top() + 0.25 * canvas.height();
        area += point(canvas.left(), nearTop);
        area += point(std::ceil(canvas.right()) - 1, nearTop);
        area += point(nearLeft, canvas.top());
        area += point(nearLeft, std::ceil(canvas.bottom()) - 1);
        area &= m_stageOnDevice;
    }
    for (const QRect& part : area)
        copyPixels(m_stillCanvas, into, part);
    const QRectF card = cardRect();
    const double s = m_presentation.scale;
    const double ratio = into.devicePixelRatio();
    QRegion clip;
    // The same parts on the canvas, for the scene to leave out what lies
    // outside them.
    OnboardingCanvasParts parts;
    if (inParts) {
        const QTransform fromDevice = canvasPlace().inverted();
        for (const QRect& part : area) {
            clip += QRect(int(std::lround(part.x() / ratio)), int(std::lround(part.y() / ratio)),
                          int(std::lround(part.width() / ratio)), int(std::lround(part.height() / ratio)));
            parts.append(fromDevice.mapRect(QRectF(part)));
        }
    }
    const auto content = [&] {
        QPainter painter(&into);
        if (inParts)
            painter.setClipRegion(clip);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(card.topLeft());
        painter.scale(s, s);
        OnboardingSceneView::paint(painter, m_symbols, sceneRect(), playback.scene(), playback.sceneTime(), nullptr,
                                   OnboardingCanvas::contentLayer, parts);
    };
    m_symbols.prepare(OnboardingSceneView::drawnSymbols(playback.scene()));
    drawOnPool(content);
    QRegion touched;
    for (qsizetype i = 0; i < m_edgeStrips.size(); ++i) {
        for (const QRect& part : area) {
            const QRect strip = m_edgeStrips[i].intersected(part);
            if (strip.isEmpty())
                continue;
            if (samePixels(into, m_stillCanvas, strip))
                copyPixels(m_stillEdged, into, strip);
            else
                touched += strip;
        }
    }
    if (touched.isEmpty())
        return area;
    // The same pixels without their pixel ratio, so that the clip is in
    // device pixels; the ratio goes into the transform instead.
    QImage device(into.bits(), into.width(), into.height(), into.bytesPerLine(), into.format());
    QPainter painter(&device);
    painter.setClipRegion(touched);
    painter.scale(ratio, ratio);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(card.topLeft());
    painter.scale(s, s);
    OnboardingCanvas::paint(painter, m_symbols, sceneRect(), {}, nullptr, OnboardingCanvas::edgeLayer);
    return area;
}

QVector<QRect> OnboardingTourView::frameChanges(const QImage& drawn, const QRegion& area) const
{
    QVector<QRect> bands;
    for (const QRect& part : area)
        bands += differingBands(drawn, m_shown, part.intersected(m_stageOnDevice));
    return bands;
}

void OnboardingTourView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

void OnboardingTourView::place()
{
    const QRectF card = cardRect();
    const double s = m_presentation.scale;
    m_progress->setGeometry(QRectF(card.left() + 28 * s, card.top() + 18 * s, (designWidth - 56) * s, 12 * s)
                                .toAlignedRect());
    const QSize controls = m_controls->sizeHint();
    // Bottom-aligned with the caption, at the row's right edge.
    const double captionBottom = captionTop + 90;
    const double right = card.left() + (designWidth - captionLeft) * s;
    m_controls->setGeometry(int(std::lround(right - controls.width())),
                            int(std::lround(card.top() + captionBottom * s - controls.height())), controls.width(),
                            controls.height());
}

void OnboardingTourView::paintCaption(QPainter& painter, const OnboardingPlayback& playback) const
{
    // The caption.
    const OnboardingSceneTexts texts = OnboardingSceneTexts::of(playback.scene());
    QFont counterFont = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    counterFont.setPixelSize(11);
    const QFontMetricsF counterMetrics(counterFont);
    const double controlsWidth = m_controls->sizeHint().width() / std::max(m_presentation.scale, 0.01);
    const double captionWidth = designWidth - 2 * captionLeft - captionSpacing - controlsWidth;
    double y = captionTop;
    painter.setFont(counterFont);
    painter.setPen(DeskToolStyle::accent());
    painter.drawText(QRectF(captionLeft, y, captionWidth, counterMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     onboardingSceneCounter(playback));
    y += counterMetrics.height() + 5;

    // The title on one line, shrinking to 0.8 of its size before it is cut.
    QFont titleFont = pixelFont(26, QFont::Medium);
    for (double size = 26; size >= 26 * 0.8; size -= 1) {
        titleFont = pixelFont(size, QFont::Medium);
        if (QFontMetricsF(titleFont).horizontalAdvance(texts.title) <= captionWidth)
            break;
    }
    const QFontMetricsF titleMetrics(titleFont);
    painter.setFont(titleFont);
    painter.setPen(WidgetStyle::primary(true));
    painter.drawText(QRectF(captionLeft, y, captionWidth, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     titleMetrics.elidedText(texts.title, Qt::ElideRight, captionWidth));
    y += titleMetrics.height() + 5;

    // The subtitle on at most two lines.
    const QFont subtitleFont = pixelFont(15);
    const QFontMetricsF subtitleMetrics(subtitleFont);
    painter.setFont(subtitleFont);
    painter.setPen(DeskToolStyle::secondary());
    const QString subtitle = texts.subtitle;
    QTextLayout layout(subtitle, subtitleFont);
    layout.beginLayout();
    QStringList lines;
    for (int i = 0; i < 2; ++i) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(captionWidth);
        lines.append(subtitle.mid(line.textStart(), line.textLength()));
        if (i == 1 && line.textStart() + line.textLength() < subtitle.size())
            lines.last() = subtitleMetrics.elidedText(subtitle.mid(line.textStart()), Qt::ElideRight, captionWidth);
    }
    layout.endLayout();
    for (const QString& line : lines) {
        painter.drawText(QRectF(captionLeft, y, captionWidth, subtitleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         line.trimmed());
        y += subtitleMetrics.height();
    }
}

void OnboardingTourView::paintCard(QPainter& painter, const QRectF& card) const
{
    QPainterPath shape;
    shape.addRoundedRect(card, cardRadius, cardRadius);
    if (!m_solid) {
        paintSoftShadow(painter, card, cardRadius, 0.5, 26, QPointF(0, 14));
        painter.fillPath(shape, QColor(28, 28, 32, 200));
    } else {
        painter.fillPath(shape, QColor(20, 20, 23));
    }
    painter.fillPath(shape, blackAt(0.55));
    painter.setPen(QPen(whiteAt(0.14), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), cardRadius - 0.5, cardRadius - 0.5);
}

void OnboardingTourView::refreshCanvasBackdrop()
{
    const QSizeF stageOnScreen = sceneRect().size() * m_presentation.scale;
    const double ratio = devicePixelRatioF();
    if (m_canvasBackdropSize != stageOnScreen || m_canvasBackdrop.devicePixelRatio() != ratio) {
        m_canvasBackdrop = OnboardingCanvas::backdrop(m_symbols, stageOnScreen, ratio);
        m_canvasBackdropSize = stageOnScreen;
    }
}

void OnboardingTourView::refreshStillLayers(const QRectF& card)
{
    refreshCanvasBackdrop();
    const double ratio = devicePixelRatioF();
    const double s = m_presentation.scale;
    if (m_stillSize == size() && m_stillCardRect == card && m_stillScale == s && !m_stillCard.isNull()
        && m_stillCard.devicePixelRatio() == ratio)
        return;
    m_stillSize = size();
    m_stillCardRect = card;
    m_stillScale = s;
    // Drawn exactly as a frame draws them, so a copy of them is the same
    // picture pixel for pixel.
    const QSize pixels(int(std::ceil(width() * ratio)), int(std::ceil(height() * ratio)));
    QImage picture(pixels, m_solid ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        if (m_solid)
            painter.fillRect(rect(), QColor(14, 14, 16));
        paintCard(painter, card);
    }
    m_stillCard = picture.copy();
    {
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(card.topLeft());
        painter.scale(s, s);
        // A frame between scene changes drew the canvas with its content
        // once over another: the second canvas hides all of the first but
        // its edge, so this is the first without content and the second's
        // backdrop, and the frame draws only the content and edge on it.
        OnboardingCanvas::paint(painter, m_symbols, sceneRect(), {}, &m_canvasBackdrop);
        OnboardingCanvas::paint(painter, m_symbols, sceneRect(), {}, &m_canvasBackdrop, OnboardingCanvas::backdropLayer);
    }
    m_stillCanvas = std::move(picture);
    ++m_stillGeneration;
    m_shownFrame = {};

    const QRect stage = stageRect();
    m_stageOnDevice = QRectF(stage.x() * ratio, stage.y() * ratio, stage.width() * ratio, stage.height() * ratio)
                          .toAlignedRect()
                          .intersected(m_stillCanvas.rect());
    m_shown = m_stillCanvas.copy();
    m_next = m_stillCanvas.copy();
    m_nextStale = QRegion();
    m_incoming = m_stillCanvas.copy();
    m_outgoing = m_stillCanvas.copy();
    m_outgoingFrame = {};
    m_incomingFrame = {};
    m_stillEdged = m_stillCanvas.copy();
    {
        QPainter painter(&m_stillEdged);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(card.topLeft());
        painter.scale(s, s);
        OnboardingCanvas::paint(painter, m_symbols, sceneRect(), {}, nullptr, OnboardingCanvas::edgeLayer);
    }
    // The strips the edge's stroke can touch, in device pixels: the straight
    // runs in short pieces (a scene reaches the edge here and there) and the
    // rounded corners whole.
    const double canvasScale = OnboardingCanvas::scale(sceneRect().size());
    const QSizeF canvas(OnboardingCanvas::designWidth * canvasScale, OnboardingCanvas::designHeight * canvasScale);
    const QPointF canvasTopLeft = sceneRect().center() - QPointF(canvas.width() / 2, canvas.height() / 2);
    const double k = s * ratio;
    const QRectF edge(QPointF(card.left() * ratio + canvasTopLeft.x() * k, card.top() * ratio + canvasTopLeft.y() * k),
                      canvas * k);
    const int reach = int(std::ceil(canvasScale * k)) + 2;
    const int corner = int(std::ceil(OnboardingCanvas::cornerRadius * canvasScale * k)) + reach;
    const int left = int(std::floor(edge.left())) - 2;
    const int top = int(std::floor(edge.top())) - 2;
    const int right = int(std::ceil(edge.right())) + 2;
    const int bottom = int(std::ceil(edge.bottom())) + 2;
    constexpr int stripLength = 32;
    m_edgeStrips.clear();
    const auto add = [this](const QRect& strip) {
        const QRect kept = strip.intersected(m_stageOnDevice);
        if (!kept.isEmpty())
            m_edgeStrips.append(kept);
    };
    for (const int y : {top, bottom - corner}) {
        add(QRect(left, y, corner, corner));
        add(QRect(right - corner, y, corner, corner));
    }
    for (int x = left + corner; x < right - corner; x += stripLength) {
        const int w = std::min(stripLength, right - corner - x);
        add(QRect(x, top, w, reach + 2));
        add(QRect(x, bottom - reach - 2, w, reach + 2));
    }
    for (int y = top + corner; y < bottom - corner; y += stripLength) {
        const int h = std::min(stripLength, bottom - corner - y);
        add(QRect(left, y, reach + 2, h));
        add(QRect(right - reach - 2, y, reach + 2, h));
    }
}

void OnboardingTourView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double opacity = m_opacity->value();
    const double fade = m_sceneFade->value();
    const QRectF card = cardRect();
    const bool still = isStill();
    if (still) {
        // Grown in and fully shown: the frame drawn off screen (the scene,
        // or the scenes' cross-fade, over a copy of the card), copied.
        refreshStillLayers(card);
        if (m_shownFrame != currentFrame()) {
            drawCurrentFrame(m_shown);
            m_shownFrame = currentFrame();
            m_nextStale = QRegion(m_stageOnDevice);
            // What is on screen elsewhere on the stage may be older.
            if (!(QRegion(stageRect()) - event->region()).isEmpty())
                update(stageRect());
        }
        painter.drawImage(QPointF(0, 0), m_shown);
        painter.translate(card.topLeft());
        painter.scale(m_presentation.scale, m_presentation.scale);
    } else {
        m_shownFrame = {};
        if (m_solid) {
            // Nothing composites the margin: the window is cut to the card.
            painter.fillRect(rect(), QColor(14, 14, 16));
        }
        if (opacity <= 0 || m_presentation.glass.isEmpty())
            return;
        painter.setOpacity(opacity);
        // Scaled about the anchor, in the view's unit coordinates.
        const QPointF anchor(m_presentation.anchor.x() * width(), m_presentation.anchor.y() * height());
        painter.translate(anchor);
        painter.scale(cardScaleX(), cardScaleY());
        painter.translate(-anchor);
        paintCard(painter, card);

        // The design layout, scaled uniformly to the stage.
        painter.translate(card.topLeft());
        painter.scale(m_presentation.scale, m_presentation.scale);
        refreshCanvasBackdrop();
        OnboardingSceneView::paint(painter, m_symbols, sceneRect(), m_playback.scene(), m_playback.sceneTime(), &m_canvasBackdrop);
    }

    // A frame of the playback repaints the scene alone: the caption's text
    // is laid out only when its part of the card is drawn.
    const QRectF captionOnScreen = painter.transform().mapRect(
        QRectF(captionLeft, captionTop, designWidth - 2 * captionLeft, designHeight - captionTop));
    const bool caption = event->region().intersects(captionOnScreen.toAlignedRect());
    if (fade < 1) {
        // The scene and the caption cross-fade into the new ones.
        painter.setOpacity(opacity * (1 - fade));
        if (!still)
            OnboardingSceneView::paint(painter, m_symbols, sceneRect(), m_previous.scene(), m_previous.sceneTime(),
                                       &m_canvasBackdrop);
        if (caption)
            paintCaption(painter, m_previous);
        painter.setOpacity(opacity * fade);
    }
    if (!still)
        OnboardingSceneView::paint(painter, m_symbols, sceneRect(), m_playback.scene(), m_playback.sceneTime(), &m_canvasBackdrop);
    if (caption)
        paintCaption(painter, m_playback);
}

} // namespace pierlane
