/*
 * Decides from a standing request and the session's phase whether a floating panel is on screen,
 * and moves and resizes it. Showing sets the request and runs the phase decision at once; later
 * phases pass through the same decision, which ends in either concealing the panel or preparing it
 * and bringing it to the front. Width changes run through one reusable animation, whose target
 * stands in for the panel's real frame while it runs. Concealing resets the width and the expanded
 * state but keeps the panel object.
 */
#include "recorder/window/RecorderFloatingController.h"

#include "platform/FloatingPanelRole.h"
#include "platform/SystemAppearance.h"
#include "recorder/capture/RecordingSession.h"
#include "recorder/window/RecorderFloatingPanel.h"
#include "recorder/window/RecorderFloatingView.h"
#include "widgets/OverlayPrivacyController.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QVariantAnimation>
#include <QWindow>

#include <algorithm>

namespace pierlane {

RecorderFloatingController::RecorderFloatingController(RecordingSession& session, VideoEditModel& editor,
                                                       std::function<void()> openRecorder,
                                                       SystemAppearance& appearance, Services services, QObject* parent)
    : QObject(parent)
    , m_session(session)
    , m_editor(editor)
    , m_openRecorder(std::move(openRecorder))
    , m_appearance(appearance)
    , m_services(std::move(services))
{
}

RecorderFloatingController::~RecorderFloatingController()
{
    // The panel is created without a parent, so nothing else in this class frees it. The animation
    // is a child of the controller and goes with it.
    if (m_panel)
        delete m_panel.data();
}

void RecorderFloatingController::showControls()
{
    // Returns before the request is recorded, so a call during shutdown leaves no trace.
    if (m_session.isShuttingDown())
        return;
    m_requested = true;
    update(m_session.phase());
}

void RecorderFloatingController::hideControls()
{
    // With the request cleared, later phase updates conceal the panel until the controls are asked
    // for again.
    m_requested = false;
    conceal();
}

void RecorderFloatingController::openRecorderWindow()
{
    hideControls();
    if (m_openRecorder)
        m_openRecorder();
}

void RecorderFloatingController::update(RecordingPhase phase)
{
    if (!m_requested || m_session.isShuttingDown()) {
        conceal();
        return;
    }
    bool shown = true;
    switch (phase) {
    case RecordingPhase::idle:
    case RecordingPhase::countdown:
    case RecordingPhase::ready:
    case RecordingPhase::failed:
        shown = true;
        break;
    case RecordingPhase::preparing:
        shown = false;
        break;
    case RecordingPhase::starting:
    case RecordingPhase::recording:
    case RecordingPhase::stopping:
        // Where the take would record our own windows, the panel stays away.
        shown = m_session.hidesOverlaysForTake();
        break;
    }
    // The request survives a conceal made here, so the panel comes back by itself with the next
    // phase that allows it.
    if (!shown) {
        conceal();
        return;
    }
    if (!m_panel)
        makePanel();
    // Concealing drops the view, so it is rebuilt here. A panel that stays up from one phase to
    // the next, as from idle to countdown, keeps the view it has.
    if (!m_panel->contentView())
        m_panel->setContentView(new RecorderFloatingView(*this, m_session, m_editor));
    if (!m_panel->isVisible()) {
        // The window manager forgets the role when the window is withdrawn.
        m_panel->winId();
        // The winId() call forces the native window into being; on a panel never shown before,
        // windowHandle() would otherwise be null and the role skipped.
        if (QWindow* window = m_panel->windowHandle(); window && m_services.windowRole)
            m_services.windowRole->apply(*window);
    }
    m_panel->orderFrontRegardless();
}

void RecorderFloatingController::setExpanded(bool expanded)
{
    if (expanded == m_expanded)
        return;
    if (!m_panel || !m_panel->isVisible())
        return;
    setExpandedValue(expanded);
    const int width = expanded ? expandedWidth : collapsedWidth;
    // The right edge stays put: the panel grows and shrinks on its left.
    const QRect current = panelTargetFrame();
    // Expanding a panel at x 854 with width 212 keeps the right edge at 1066, so x becomes 1066 -
    // 340 = 726.
    int x = current.x() + current.width() - width;
    if (const std::optional<Screen> screen = screenOf(current)) {
        const QRect& visible = screen->visibleFrame;
        // The left bound wins when both cannot hold.
        x = std::max(visible.x() + screenMargin, std::min(visible.x() + visible.width() - width - screenMargin, x));
    }
    animateFrame(QRect(x, current.y(), width, current.height()));
}

// While an animation runs this is its end frame, not the passing geometry, so a quick second
// toggle measures from a settled right edge. Empty before the panel exists.
QRect RecorderFloatingController::panelTargetFrame() const
{
    if (!m_panel)
        return {};
    return m_animation && m_animation->state() == QAbstractAnimation::Running ? m_targetFrame
                                                                              : m_panel->geometry();
}

bool RecorderFloatingController::reduceMotion() const
{
    return m_appearance.reduceMotion();
}

void RecorderFloatingController::conceal()
{
    if (m_panel) {
        m_panel->orderOut();
        m_panel->setContentView(nullptr);
    }
    setExpandedValue(false);
    if (m_panel) {
        // A running animation has to stop first, or its next step would overwrite the collapsed
        // geometry set below.
        if (m_animation)
            m_animation->stop();
        const QRect current = m_panel->geometry();
        // Collapses towards the right edge without animating: x 726 with width 340 goes back to
        // 726 + 340 - 212 = 854.
        m_panel->setGeometry(current.x() + current.width() - collapsedWidth, current.y(), collapsedWidth,
                             current.height());
    }
}

void RecorderFloatingController::makePanel()
{
    auto* panel = new RecorderFloatingPanel();
    panel->setGeometry(0, 0, collapsedWidth, panelHeight);
    const QList<Screen> displays = screens();
    // With no display listed the panel stays at the origin.
    if (!displays.isEmpty()) {
        const QPoint pointer = m_services.pointerLocation ? m_services.pointerLocation() : QCursor::pos();
        const auto under = std::find_if(displays.cbegin(), displays.cend(),
                                        [&](const Screen& screen) { return screen.frame.contains(pointer); });
        // The pointer is matched against whole display areas, so one resting on a reserved strip
        // still picks its display. A pointer outside them all falls back to the first display.
        const QRect visible = (under != displays.cend() ? *under : displays.first()).visibleFrame;
        // Centred, 28 above the bottom of the usable area.
        const int x = visible.x() + visible.width() / 2 - centringOffset;
        // For a usable area of 1920 by 1040 at the origin, x is 960 - 106 = 854 and y is 1040 - 28
        // - 72 = 940.
        const int y = visible.y() + visible.height() - bottomDistance - panelHeight;
        panel->move(x, y);
    }
    m_panel = panel;
    if (m_services.privacy)
        m_services.privacy->registerExcludedWindow(panel);
}

void RecorderFloatingController::setExpandedValue(bool expanded)
{
    const bool changed = m_expanded != expanded;
    m_expanded = expanded;
    // Observers hear every conceal, also one that changes nothing.
    if (changed || !expanded)
        emit expandedChanged(expanded);
}

QList<RecorderFloatingController::Screen> RecorderFloatingController::screens() const
{
    if (m_services.screens)
        return m_services.screens();
    QList<Screen> all;
    QScreen* primary = QGuiApplication::primaryScreen();
    // The primary screen goes in first because panel placement falls back to the first entry.
    if (primary)
        all.append(Screen{primary->geometry(), primary->availableGeometry()});
    for (QScreen* screen : QGuiApplication::screens())
        if (screen != primary)
            all.append(Screen{screen->geometry(), screen->availableGeometry()});
    return all;
}

std::optional<RecorderFloatingController::Screen> RecorderFloatingController::screenOf(const QRect& frame) const
{
    std::optional<Screen> best;
    qint64 bestArea = 0;
    for (const Screen& screen : screens()) {
        const QRect common = screen.frame.intersected(frame);
        const qint64 area = qint64(common.width()) * common.height();
        // Starting from zero with a strict comparison, a frame that touches no display yields none
        // and a tie keeps the earlier one. A 212 by 72 panel with 100 columns on one display and
        // 112 on the next compares 7200 with 8064 and picks the second.
        if (area > bestArea) {
            bestArea = area;
            best = screen;
        }
    }
    return best;
}

void RecorderFloatingController::animateFrame(const QRect& frame)
{
    if (m_animation)
        m_animation->stop();
    m_targetFrame = frame;
    // With reduced motion the panel jumps, and as no animation is running the target frame is then
    // read from its geometry.
    if (reduceMotion()) {
        m_panel->setGeometry(frame);
        return;
    }
    // Created once and reused, so the handler is connected a single time.
    if (!m_animation) {
        m_animation = new QVariantAnimation(this);
        connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            if (m_panel)
                m_panel->setGeometry(value.toRect());
        });
    }
    m_animation->setDuration(widthAnimationMilliseconds);
    // Starting from the present geometry lets a toggle in mid-animation turn round without a jump.
    m_animation->setStartValue(m_panel->geometry());
    m_animation->setEndValue(frame);
    m_animation->start();
}

} // namespace pierlane
