/*
 * Assembles the notch from stacked child widgets and keeps them all in line with one opening
 * progress. Signals from the presentation, preferences, store and services lead to sync, which
 * reads the current state afresh, picks the header row and the side content, mounts or updates
 * navigation and content, sets the opacities and finally lays everything out under a mask. Two
 * short animations feed their values into members and call sync again, so every frame takes the
 * same path. Side views and navigation cross-fade in the first half of the opening, while the
 * content follows more slowly.
 */
#include "notch/NotchSurface.h"

#include "agents/AgentActivityPresentation.h"
#include "agents/AgentActivityService.h"
#include "agents/views/AgentActivityCompactView.h"
#include "dock/model/DockStore.h"
#include "dock/model/NotchPreferences.h"
#include "music/views/NotchAlbumTint.h"
#include "music/NowPlayingService.h"
#include "notch/NotchAudioFeedbackView.h"
#include "notch/NotchCompactContent.h"
#include "notch/NotchContentView.h"
#include "widgets/OverlayPrivacyController.h"
#include "notch/NotchGlassBackdrop.h"
#include "notch/NotchNavigation.h"
#include "notch/NotchOutline.h"
#include "notch/NotchPresentation.h"
#include "notch/tabs/NotchCutoutRow.h"
#include "notch/tabs/NotchStyle.h"
#include "notch/tabs/views/NotchTabKit.h"
#include "platform/SystemAppearance.h"
#include "recorder/capture/RecorderServices.h"
#include "recorder/capture/RecordingSession.h"
#include "widgets/kit/AccessibilityHiding.h"
#include "widgets/kit/NotchEntranceEffect.h"
#include "widgets/kit/PierLaneIcon.h"

#include <QEasingCurve>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace pierlane {

namespace {

constexpr int notchHeaderFadeMs = 120;
constexpr double notchHiddenNavigationOpacity = 0.25;
constexpr double notchContentSlide = 5;
constexpr double notchFeedbackEntryScale = 0.92;
constexpr double notchContentClickProgress = 0.8;

// The finite check comes first because std::clamp would hand a NaN straight back. Infinity also
// gives 0, not 1.
double notchClamp01(double value)
{
    if (!std::isfinite(value))
        return 0;
    return std::clamp(value, 0.0, 1.0);
}

// The header's transient rows: the drop invitation, a hardware feedback or a
// short confirmation. Drawn only; clicks pass to the surface beneath.
class NotchHeaderFeedbackView : public QWidget {
public:
    // The drop invitation's symbol drops this far into place.
    static constexpr double arrivalDrop = 4;
    static constexpr int arrivalMs = 160;

    explicit NotchHeaderFeedbackView(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("PierLane.Notch.Feedback"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_TranslucentBackground);
        m_arrival = new QVariantAnimation(this);
        m_arrival->setDuration(arrivalMs);
        // The offset runs from 4 down to 0, quickly at first and then settling, and each step
        // repaints the row.
        m_arrival->setEasingCurve(QEasingCurve::OutQuad);
        m_arrival->setStartValue(arrivalDrop);
        m_arrival->setEndValue(0.0);
        connect(m_arrival, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            m_arrivalOffset = value.toDouble();
            update();
        });
    }

    // How far above its place the invitation's symbol is drawn now.
    double arrivalOffset() const { return m_arrivalOffset; }

    // A volume, brightness or output notice is drawn by its own view, the
    // same one wherever notices show.
    void showAudio(const NotchAudioFeedback& feedback, double cutoutWidth, bool reduceMotion)
    {
        m_choice = NotchHeaderChoice::audioFeedback;
        // The view is made at the first notice and then reused, so a run of volume steps updates
        // one widget instead of building a new one each time.
        if (!m_audio) {
            m_audio = new NotchAudioFeedbackView(feedback, cutoutWidth, this);
            m_audio->setAttribute(Qt::WA_TransparentForMouseEvents);
        }
        m_audio->setReduceMotion(reduceMotion);
        m_audio->setFeedback(feedback);
        m_audio->setCutoutWidth(cutoutWidth);
        m_audio->setGeometry(rect());
        m_audio->show();
        setAccessibleName(feedback.title);
        update();
    }

    // A new drag's invitation: its symbol drops into place, unless motion is
    // reduced.
    void arrive(bool reduceMotion)
    {
        m_arrival->stop();
        // The offset is set before the animation starts, so that no frame shows the symbol already
        // in place. With reduced motion it is there at once.
        m_arrivalOffset = reduceMotion ? 0 : arrivalDrop;
        if (!reduceMotion)
            m_arrival->start();
        update();
    }

    // Takes the place of an audio notice by hiding its view, which would otherwise cover the drawn
    // row. The name hides QWidget::show() for callers that hold this type; the surface changes
    // visibility through setVisible.
    void show(NotchHeaderChoice choice, const QString& symbolName, const QString& title, double cutoutWidth)
    {
        if (m_audio)
            m_audio->hide();
        m_choice = choice;
        m_symbol = symbolName;
        m_title = title;
        m_cutoutWidth = cutoutWidth;
        // The invitation is one element; its symbol and words are not read
        // apart.
        setAccessibleName(choice == NotchHeaderChoice::dropInvitation ? QStringLiteral("Drop files in the notch")
                                                                      : title);
        update();
    }

protected:
    void resizeEvent(QResizeEvent*) override
    {
        // The audio view is placed by hand, not by a layout, so it has to follow each resize.
        if (m_audio)
            m_audio->setGeometry(rect());
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Symbol frame 38 wide, the housing's gap, the text frame 54 wide.
        const double gap = m_cutoutWidth + 8;
        // The row is centred around the cutout. With a cutout of 180 the gap is 188 and the row
        // 280; in a width of 400 the symbol spans 60 to 98 and the text 286 to 340, leaving 60 on
        // both sides.
        const double rowWidth = 38 + gap + 54;
        const double left = (width() - rowWidth) * 0.5;
        const QRectF symbolFrame(left, 0, 38, height());
        const QRectF textFrame(left + 38 + gap, 0, 54, height());
        switch (m_choice) {
        case NotchHeaderChoice::copiedFeedback: {
            PierLaneIcon::paint(painter, symbolFrame, m_symbol, 13, NotchStyle::mint());
            QFont font;
            font.setPixelSize(11);
            font.setWeight(QFont::Medium);
            painter.setFont(font);
            painter.setPen(NotchStyle::mint());
            painter.drawText(textFrame, Qt::AlignCenter | Qt::TextSingleLine,
                             painter.fontMetrics().elidedText(m_title, Qt::ElideRight, int(textFrame.width())));
            break;
        }
        case NotchHeaderChoice::audioFeedback:
            // Drawn by its level view.
            break;
        case NotchHeaderChoice::dropInvitation: {
            const QColor ink = QColor::fromRgbF(1, 1, 1, 0.9f);
            // These two columns replace the fixed frames above, and this `left` shadows the outer
            // one. Only the symbol moves with the arrival offset; the words stay put.
            const auto [left, right] = NotchCutoutRow::columns(QRectF(rect()), 14, m_cutoutWidth);
            PierLaneIcon::paint(painter, left.translated(0, -m_arrivalOffset), QStringLiteral("tray.and.arrow.down"),
                                15, ink);
            QFont font;
            font.setPixelSize(10);
            font.setWeight(QFont::Medium);
            painter.setFont(font);
            painter.setPen(ink);
            painter.drawText(right, Qt::AlignCenter | Qt::TextSingleLine, QStringLiteral("Drop here"));
            break;
        }
        case NotchHeaderChoice::restingLayer:
            break;
        }
    }

private:
    NotchHeaderChoice m_choice = NotchHeaderChoice::restingLayer;
    QVariantAnimation* m_arrival = nullptr;
    double m_arrivalOffset = 0;
    QString m_symbol;
    QString m_title;
    double m_cutoutWidth = 0;
    // Null until the first audio notice.
    NotchAudioFeedbackView* m_audio = nullptr;
};

// The shelf indicator of the resting notch: a file symbol left of the cutout
// and the number of shelved files right of it. A click opens the notch on
// the Files tab; its menu opens it too or dismisses the indicator until
// files are added again.
class NotchShelfCountView : public QWidget {
public:
    NotchShelfCountView(DockStore& store, QWidget* parent) : QWidget(parent), m_store(store)
    {
        setObjectName(QStringLiteral("PierLane.Notch.SharedFiles"));
        setAttribute(Qt::WA_TranslucentBackground);
        setToolTip(QStringLiteral("Open shared Files. Right-click to dismiss the indicator."));
        syncLabel();
        // The painted number is read from the store at each paint and needs just a repaint,
        // whereas the accessible name is stored text and has to be rebuilt.
        connect(&m_store, &DockStore::shelfChanged, this, [this] {
            syncLabel();
            update();
        });
    }
    void setCutoutWidth(double width)
    {
        m_cutoutWidth = width;
        update();
    }

    // Opens the notch on the Files tab while notch actions are allowed.
    void open()
    {
        if (m_store.canUseCompanion() && m_store.companionOpenHandler)
            m_store.companionOpenHandler(NotchActivity::files, false);
    }
    QMenu* buildMenu(QWidget* parent)
    {
        auto* menu = new QMenu(parent);
        menu->addAction(QStringLiteral("Open Files"), this, [this] { open(); });
        // Dismissing only sets the store's flag. The view does not hide itself; the surface
        // listens for that change and picks another side view in its next sync.
        menu->addAction(QStringLiteral("Dismiss indicator"), this,
                        [this] { m_store.setShelfIndicatorDismissed(true); });
        return menu;
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            open();
    }
    void contextMenuEvent(QContextMenuEvent* event) override
    {
        QMenu* menu = buildMenu(this);
        // popup() returns at once while the menu is still open, so the menu has to delete itself
        // when it closes.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(event->globalPos());
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const auto [left, right] = NotchCutoutRow::columns(QRectF(rect()), 8, m_cutoutWidth);
        PierLaneIcon::paint(painter, left, QStringLiteral("doc.on.doc"), 14, Qt::white);
        QFont font;
        font.setPixelSize(12);
        font.setWeight(QFont::DemiBold);
        painter.setFont(font);
        painter.setPen(Qt::white);
        NotchDigitsLabel::paintDigits(painter, right, Qt::AlignCenter, QString::number(m_store.shelf().size()));
    }

private:
    void syncLabel()
    {
        setAccessibleName(QStringLiteral("Open Files, ") + QString::number(m_store.shelf().size())
                          + QStringLiteral(" saved"));
    }

    DockStore& m_store;
    double m_cutoutWidth = 0;
};

// Null if no reveal was set yet. The cast is unchecked, so notchSetReveal must stay the one place
// that gives these widgets a graphics effect.
NotchEntranceEffect* notchRevealOf(QWidget* widget)
{
    return widget ? static_cast<NotchEntranceEffect*>(widget->graphicsEffect()) : nullptr;
}

void notchSetReveal(QWidget* widget, double opacity, double scale)
{
    if (!widget)
        return;
    // The effect is made at the first call and owned by the widget from then on; later calls only
    // change its values.
    if (!widget->graphicsEffect())
        widget->setGraphicsEffect(new NotchEntranceEffect(widget));
    notchRevealOf(widget)->setReveal(opacity, scale);
}

} // namespace

// ---- NotchSurface ----

NotchSurface::NotchSurface(DockStore& store, RecorderServices& recorder, ClipboardManagerService& clipboard,
                           NotchPresentation& presentation,
                           NotchPreferences& preferences, OverlayPrivacyController& privacy,
                           std::function<void()> expand, std::function<void()> expandAgents,
                           std::function<void()> collapse, QWidget* parent, WidgetServices services)
    : QWidget(parent)
    , m_store(store)
    , m_recorder(recorder)
    , m_clipboard(clipboard)
    , m_presentation(presentation)
    , m_preferences(preferences)
    , m_privacy(privacy)
    , m_expand(std::move(expand))
    , m_expandAgents(std::move(expandAgents))
    , m_collapse(std::move(collapse))
{
    setObjectName(QStringLiteral("PierLane.CompanionNotch"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::ClickFocus);
    // The surface prefers the dark scheme whatever the system's.
    QPalette dark = palette();
    dark.setColor(QPalette::WindowText, Qt::white);
    dark.setColor(QPalette::Text, Qt::white);
    dark.setColor(QPalette::ButtonText, Qt::white);
    dark.setColor(QPalette::Window, NotchStyle::ink());
    setPalette(dark);

    // Siblings stack in the order they are created, so the order here is the order of the layers:
    // backdrop, tint, side views, feedback. Navigation and content are made later and come to lie
    // on top.
    m_backdrop = new NotchGlassBackdrop(this);
    // Right above the backdrop, beneath everything else.
    m_services = services;
    m_albumTint = new NotchAlbumTint(m_services.nowPlaying, this);
    hideFromAccessibility(m_albumTint);
    m_compact = new NotchCompactContent(m_services.nowPlaying, m_recorder.session(), m_presentation.cutoutWidth(),
                                        m_presentation.playbackProgress(), false,
                                        [this] {
                                            if (m_expand)
                                                m_expand();
                                        },
                                        this);
    m_shelfSummary = new NotchShelfCountView(m_store, this);
    m_shelfSummary->hide();
    // Reads m_services, so it has to come after they are stored, and before the feedback row so
    // that the chips lie beneath it.
    mountAgentsSlot();
    m_feedback = new NotchHeaderFeedbackView(this);
    m_feedback->hide();

    m_feedbackAnimation = new QVariantAnimation(this);
    m_feedbackAnimation->setDuration(notchHeaderFadeMs);
    m_feedbackAnimation->setEasingCurve(QEasingCurve::OutQuad);
    // Each step stores the presence and runs a full sync, because the side view and the navigation
    // fade against the same value.
    connect(m_feedbackAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_feedbackPresence = value.toDouble();
        sync();
    });
    m_hoverAnimation = new QVariantAnimation(this);
    m_hoverAnimation->setDuration(notchHeaderFadeMs);
    m_hoverAnimation->setEasingCurve(QEasingCurve::OutQuad);
    connect(m_hoverAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_navigationHover = value.toDouble();
        sync();
    });

    connect(&m_presentation, &NotchPresentation::changed, this, &NotchSurface::sync);
    connect(&m_preferences, &NotchPreferences::hidesNavigationChanged, this, &NotchSurface::sync);
    connect(&m_preferences, &NotchPreferences::widgetsChanged, this, &NotchSurface::sync);
    connect(&m_store, &DockStore::dockVisibleChanged, this, &NotchSurface::sync);
    // The shelf indicator follows the shelf and its dismissal.
    connect(&m_store, &DockStore::shelfChanged, this, &NotchSurface::sync);
    connect(&m_store, &DockStore::shelfIndicatorDismissedChanged, this, &NotchSurface::sync);
    if (m_services.nowPlaying)
        connect(m_services.nowPlaying, &NowPlayingService::itemChanged, this, &NotchSurface::sync);
    connect(&m_recorder.session(), &RecordingSession::phaseChanged, this, &NotchSurface::sync);
    // The resting notch shows the session's countdown and the take's time as
    // the session publishes them; it keeps no clock of its own.
    const auto showRecording = [this] { m_compact->setRecordingDetails(NotchCompactRecording::of(m_recorder.session())); };
    // With m_compact as the context, both connections end when that view does.
    connect(&m_recorder.session(), &RecordingSession::changed, m_compact, showRecording);
    connect(&m_recorder.session(), &RecordingSession::phaseChanged, m_compact, showRecording);
    // The signals report changes only, so a take that is already running has to be shown once by
    // hand.
    showRecording();
    // This syncs, and sync touches every side view, the feedback row and both animations, so they
    // must all exist by now.
    setAppearance(m_services.appearance);
    // Starts at the target, so the navigation does not fade in from zero the first time it shows.
    m_navigationHover = navigationHoverTarget();
    sync();
}

NotchSurface::~NotchSurface()
{
    // The content leaves before the surface's objects it reads.
    delete m_content;
    m_content = nullptr;
}

// Smoothstep, level at both ends: 0.25 gives 0.0625 × 2.5 = 0.156, and 0.5 gives 0.5.
double NotchSurface::ease(double t)
{
    t = notchClamp01(t);
    return t * t * (3 - 2 * t);
}

// Runs at double speed and is complete at half progress: 0.25 gives ease(0.5) = 0.5, and anything
// from 0.5 up gives 1.
double NotchSurface::headerReveal(double progress)
{
    return ease(std::min(2 * notchClamp01(progress), 1.0));
}

// Stays at 0 up to a progress of 0.12 and spreads the rest over the remaining 0.88. At 0.56 that
// is 0.44 / 0.88 = 0.5, which eases to 0.5; at 0.5, where the header is complete, the content is
// at about 0.4.
double NotchSurface::contentReveal(double progress)
{
    return ease(notchClamp01((notchClamp01(progress) - 0.12) / 0.88));
}

// The order is the priority: a drag beats any notice. copied() gates both kinds of notice, so
// audio feedback without it leaves the resting layer in place.
NotchHeaderChoice NotchSurface::headerChoice(const NotchPresentation& presentation)
{
    if (presentation.dragTargeted())
        return NotchHeaderChoice::dropInvitation;
    if (presentation.copied() && presentation.audioFeedback())
        return NotchHeaderChoice::audioFeedback;
    if (presentation.copied())
        return NotchHeaderChoice::copiedFeedback;
    return NotchHeaderChoice::restingLayer;
}

// A recording rules out both other views, since the compact one shows its countdown and time.
// Otherwise agents win over the shelf: with active sessions and shelved files, the usage tab shows
// the agents and any other tab the shelf count.
NotchSideContentChoice NotchSurface::sideContentChoice(bool recordingBusy, NotchActivity activity,
                                                       bool activeAgentSessions, bool showsShelfIndicator)
{
    if (!recordingBusy && activity == NotchActivity::usage && activeAgentSessions)
        return NotchSideContentChoice::agents;
    if (!recordingBusy && showsShelfIndicator)
        return NotchSideContentChoice::shelfSummary;
    return NotchSideContentChoice::compact;
}

// May be null, which counts as neither reduced motion nor reduced transparency. The old object is
// disconnected first so that it no longer drives this surface.
void NotchSurface::setAppearance(SystemAppearance* appearance)
{
    if (m_appearance)
        disconnect(m_appearance, nullptr, this, nullptr);
    m_appearance = appearance;
    if (m_appearance)
        connect(m_appearance, &SystemAppearance::settingsChanged, this, &NotchSurface::sync);
    sync();
}

bool NotchSurface::reduceMotion() const
{
    return m_appearance && m_appearance->reduceMotion();
}

bool NotchSurface::reduceTransparency() const
{
    return m_appearance && m_appearance->reduceTransparency();
}

void NotchSurface::setTranslucencyAvailable(bool available)
{
    m_backdrop->setTranslucencyAvailable(available);
}

void NotchSurface::mountAgentsSlot()
{
    // The agent chips over the services' agent activity: a pick selects the
    // session for every list, then opens the notch on the agents.
    AgentActivityService* activity = m_services.agentActivity;
    auto* slot = new AgentActivityCompactView(
        activity, m_presentation.cutoutWidth(), false, m_presentation.isAnimating(),
        [this, activity = QPointer<AgentActivityService>(activity)](const QString& id) {
            // The pick outlives no service: if the activity service is gone the selection is
            // skipped, but the notch still opens. The selection comes first so that the opened
            // list already shows it.
            if (activity)
                activity->setSelectedSessionID(id);
            if (m_expandAgents)
                m_expandAgents();
            else if (m_expand)
                m_expand();
        },
        m_services.powerSources, m_services.thermalSensors, this);
    // Hidden until sync decides that the agents are the side content; callers that mount a new
    // slot therefore have to sync afterwards.
    slot->hide();
    if (m_agentsSlot) {
        // In the old one's place among the surface's layers.
        slot->stackUnder(m_agentsSlot);
        slot->setGeometry(m_agentsSlot->geometry());
        delete m_agentsSlot;
    }
    m_agentsSlot = slot;
    disconnect(m_agentSnapshots);
    // Mounting drops a provider given through setActiveAgentSessions. With no activity service it
    // stays empty, which sync reads as no active sessions.
    m_activeAgentSessions = nullptr;
    if (activity) {
        // The provider holds the service by plain pointer, so the service must live until other
        // services are mounted or the surface is gone.
        m_activeAgentSessions = [activity] {
            return !AgentActivityPresentation::sessions(activity->snapshot(), std::nullopt, true).empty();
        };
        m_agentSnapshots = connect(activity, &AgentActivityService::snapshotChanged, this, &NotchSurface::sync);
    }
}

void NotchSurface::setServices(const WidgetServices& services)
{
    // Compared before m_services is overwritten. The slot takes these three in its constructor, so
    // a change to any of them calls for a new slot.
    const bool agentsChanged = services.agentActivity != m_services.agentActivity
                               || services.thermalSensors != m_services.thermalSensors
                               || services.powerSources != m_services.powerSources;
    // A null appearance in the new services leaves the current one in use.
    const bool appearanceHanded = services.appearance && services.appearance != m_services.appearance;
    m_services = services;
    if (appearanceHanded)
        setAppearance(services.appearance);
    if (agentsChanged) {
        mountAgentsSlot();
        sync();
    }
}

void NotchSurface::setActiveAgentSessions(std::function<bool()> provider)
{
    m_activeAgentSessions = std::move(provider);
    sync();
}

// Only stored. The content view receives both when it is created, so a change reaches the screen
// at the next mount and not in content that is already there.
void NotchSurface::setScriptReader(TeleprompterModel* reader, ScriptModelStore* models)
{
    m_scriptReader = reader;
    m_scriptModels = models;
}

// Centred at the top edge: a notch 200 wide in a widget 600 wide starts at x = 200. A size that is
// zero, negative or not finite gives an empty rect, which callers treat as no notch at all.
QRectF NotchSurface::surfaceRect() const
{
    const QSizeF size = m_presentation.size();
    if (!std::isfinite(size.width()) || !std::isfinite(size.height()) || size.width() <= 0 || size.height() <= 0)
        return {};
    return QRectF((width() - size.width()) * 0.5, 0, size.width(), size.height());
}

// Uses the same outline and progress as the mask in layoutChildren, so hit tests agree with what
// is visible.
bool NotchSurface::acceptsPoint(const QPointF& point) const
{
    const QRectF surface = surfaceRect();
    return !surface.isEmpty() && NotchOutline{m_presentation.revealProgress()}.contains(surface, point);
}

// Depends on m_side, so during a sync it is meaningful only after the side has been chosen.
QWidget* NotchSurface::sideContentView() const
{
    switch (m_side) {
    case NotchSideContentChoice::agents:
        return m_agentsSlot;
    case NotchSideContentChoice::shelfSummary:
        return m_shelfSummary;
    case NotchSideContentChoice::compact:
        return m_compact;
    }
    return m_compact;
}

double NotchSurface::dropInvitationOffset() const
{
    return static_cast<NotchHeaderFeedbackView*>(m_feedback)->arrivalOffset();
}

// Reports the opacity last set on the effect. A bar that was never made counts as 0, while side
// content without an effect counts as 1, because it is drawn plainly.
double NotchSurface::navigationOpacity() const
{
    const auto* effect = m_navigation ? notchRevealOf(m_navigation) : nullptr;
    return effect ? effect->opacity() : 0;
}

double NotchSurface::sideContentOpacity() const
{
    const auto* effect = notchRevealOf(sideContentView());
    return effect ? effect->opacity() : 1;
}

double NotchSurface::contentOpacity() const
{
    const auto* effect = m_content ? notchRevealOf(m_content) : nullptr;
    return effect ? effect->opacity() : 0;
}

double NotchSurface::contentScale() const
{
    const auto* effect = m_content ? notchRevealOf(m_content) : nullptr;
    return effect ? effect->scale() : 1;
}

double NotchSurface::navigationHoverTarget() const
{
    if (!m_preferences.hidesNavigation())
        return 1;
    return m_presentation.hovered() ? 1 : notchHiddenNavigationOpacity;
}

// Runs in every sync, including those caused by the animation's own steps. An animation already
// heading for the target is therefore left alone; restarting it each frame would keep it from ever
// arriving. A new target starts from the present value: a fade turned back at 0.4 runs from 0.4 to
// 0 without a jump.
void NotchSurface::animateTo(QVariantAnimation* animation, double& value, double target, bool animate)
{
    const bool running = animation->state() == QAbstractAnimation::Running;
    if (running && animation->endValue().toDouble() == target)
        return;
    if (!running && value == target)
        return;
    animation->stop();
    if (!animate) {
        value = target;
        return;
    }
    animation->setStartValue(value);
    animation->setEndValue(target);
    animation->start();
}

void NotchSurface::sync()
{
    // Work done below can signal back into this method. Such a nested call returns at once, and
    // the running pass finishes with the values it has already read.
    if (m_syncing)
        return;
    m_syncing = true;
    const bool reduce = reduceMotion();
    const double p = m_presentation.revealProgress();
    const double e1 = headerReveal(p);
    const bool expanded = m_presentation.expanded();

    // Comes first because it settles m_header and m_feedbackPresence, which the side content and
    // the navigation use below.
    syncHeaderTransitions(headerChoice(m_presentation), reduce);

    // Side content.
    const bool agents = m_activeAgentSessions && m_activeAgentSessions();
    // Chosen before the loop, which asks sideContentView() for the one view to show.
    m_side = sideContentChoice(m_presentation.recordingBusy(), m_presentation.activity(), agents,
                               m_store.showsShelfIndicator());
    const bool resting = m_header == NotchHeaderChoice::restingLayer || m_feedbackPresence < 1;
    // The counterpart of the feedback row's opacity: with that row at 0.25, the resting layer is
    // at 0.75.
    const double restingFade = 1 - m_feedbackPresence;
    for (QWidget* side : {static_cast<QWidget*>(m_compact), m_shelfSummary, static_cast<QWidget*>(m_agentsSlot)}) {
        // At most one of the three is visible, and none while a header row takes their place. When
        // the notch is expanded they let clicks through.
        const bool shown = side == sideContentView() && resting && m_header == NotchHeaderChoice::restingLayer;
        side->setVisible(shown);
        side->setAttribute(Qt::WA_TransparentForMouseEvents, expanded);
    }
    m_agentsSlot->setCutoutWidth(m_presentation.cutoutWidth());
    m_agentsSlot->setContentVisible(!expanded && !m_presentation.contentVisible());
    m_agentsSlot->setQuietMotion(m_presentation.isAnimating());
    m_agentsSlot->setReduceMotion(reduce);
    // Fades out as the navigation fades in: at a progress of 0.25 both stand at half, and from 0.5
    // on the side content is gone.
    notchSetReveal(sideContentView(), (1 - e1) * restingFade, 1);
    m_compact->setCutoutWidth(m_presentation.cutoutWidth());
    m_compact->setPlaybackProgress(m_presentation.playbackProgress());
    m_compact->setReduceMotion(reduce);
    m_compact->setQuietActivity(expanded || m_presentation.isAnimating()
                                || (m_store.dockVisible() && m_store.musicModeVisible()));
    static_cast<NotchShelfCountView*>(m_shelfSummary)->setCutoutWidth(m_presentation.cutoutWidth());

    syncNavigation(p, e1, reduce);
    syncContent(p, reduce);

    // Backing.
    m_backdrop->update(p, reduceTransparency(), m_presentation.isAnimating(), m_presentation.size());
    m_backdrop->setBackdropOpacity(m_presentation.backgroundVisibility());
    m_albumTint->setReduceMotion(reduce);
    m_albumTint->setReduceTransparency(reduceTransparency());
    m_albumTint->setProgress(p);

    // Comes last: navigation and content may have been created or deleted just now, and the
    // content's offset has been computed for this progress.
    layoutChildren(p);
    m_syncing = false;
}

void NotchSurface::syncHeaderTransitions(NotchHeaderChoice header, bool reduce)
{
    // Read before m_header is overwritten, so it is true only in the sync where the invitation
    // first appears.
    const bool arriving = m_header != NotchHeaderChoice::dropInvitation;
    m_header = header;
    const bool isFeedback =
        header == NotchHeaderChoice::copiedFeedback || header == NotchHeaderChoice::audioFeedback;
    if (header != NotchHeaderChoice::restingLayer)
        m_feedbackShown = header;
    if (header == NotchHeaderChoice::dropInvitation) {
        // The drop invitation replaces whatever was shown, without a fade.
        m_feedbackAnimation->stop();
        m_feedbackPresence = 1;
    } else {
        // Jumps to the end value when motion is reduced or the surface is not on screen.
        animateTo(m_feedbackAnimation, m_feedbackPresence, isFeedback ? 1.0 : 0.0, !reduce && isVisible());
    }
    applyFeedbackLook();
    const std::optional<NotchAudioFeedback>& audio = m_presentation.audioFeedback();
    auto* view = static_cast<NotchHeaderFeedbackView*>(m_feedback);
    if (m_feedbackShown == NotchHeaderChoice::audioFeedback && audio)
        view->showAudio(*audio, m_presentation.cutoutWidth(), reduce);
    else
        view->show(m_feedbackShown, m_presentation.feedbackSymbol(), m_presentation.feedbackTitle(),
                   m_presentation.cutoutWidth());
    // Later syncs of the same drag skip this, so the symbol drops once and not at every update.
    if (header == NotchHeaderChoice::dropInvitation && arriving)
        view->arrive(reduce);
    // While leaving, the row keeps the look it had; the resting layer
    // returns beneath it.
    if (m_feedbackShown == NotchHeaderChoice::restingLayer)
        m_feedback->hide();
}

void NotchSurface::applyFeedbackLook()
{
    const bool shown = m_feedbackPresence > 0 && m_feedbackShown != NotchHeaderChoice::restingLayer;
    m_feedback->setVisible(shown);
    if (!shown)
        return;
    // The confirmation row grows from 92 %; with reduce motion, and for the
    // other rows, only the opacity changes.
    const bool scales = m_feedbackShown == NotchHeaderChoice::copiedFeedback && !reduceMotion();
    // At a presence of 0.5 the scale is 0.92 + 0.08 × 0.5 = 0.96.
    const double scale = scales ? notchFeedbackEntryScale + (1 - notchFeedbackEntryScale) * m_feedbackPresence : 1.0;
    notchSetReveal(m_feedback, m_feedbackPresence, scale);
}

// Called once for each bar that is made: right away if one exists, otherwise when syncNavigation
// creates it. Later changes of tab or width reuse the bar and do not call it again.
void NotchSurface::setNavigationMade(std::function<void(NotchNavigation& navigation)> made)
{
    m_navigationMade = std::move(made);
    if (m_navigationMade && m_navigation)
        m_navigationMade(*m_navigation);
}

void NotchSurface::syncNavigation(double, double e1, bool reduce)
{
    const bool wanted = m_presentation.contentVisible() || m_presentation.expanded();
    const bool resting = m_header == NotchHeaderChoice::restingLayer;
    // The bar is hidden but kept for the next opening, unlike the content, which is deleted. Its
    // hover value jumps to the target, so the next opening does not begin with a leftover fade.
    if (!wanted) {
        if (m_navigation)
            m_navigation->hide();
        animateTo(m_hoverAnimation, m_navigationHover, navigationHoverTarget(), false);
        return;
    }
    // Holds what the bar depends on. While it compares equal, as it does through most frames of an
    // opening, the bar's tab and layout are left untouched.
    const NotchStableNavigation key{&m_store,
                                    &m_preferences,
                                    &m_presentation,
                                    m_presentation.activity(),
                                    m_presentation.contentWidth(),
                                    m_presentation.cutoutWidth()};
    const NotchNavigationLayout layout{key.width, key.cutoutWidth};
    if (!m_navigation) {
        m_navigation = new NotchNavigation(
            m_store, m_preferences, m_services.deskTools, key.activity, layout,
            [this](NotchActivity tab) { m_presentation.setActivity(tab); },
            [this] {
                if (m_collapse)
                    m_collapse();
            },
            m_privacy, m_recorder.options(), m_recorder.session(), this);
        m_navigationKey = key;
        ++m_navigationBuilds;
        if (m_navigationMade)
            m_navigationMade(*m_navigation);
    } else if (!(key == m_navigationKey)) {
        m_navigation->setActivity(key.activity);
        m_navigation->setLayout(layout);
        m_navigationKey = key;
        // Counts the creation as well as each update of the key.
        ++m_navigationBuilds;
    }
    animateTo(m_hoverAnimation, m_navigationHover, navigationHoverTarget(), !reduce && m_navigation->isVisible());
    m_navigation->setVisible(resting);
    // Takes clicks only when expanded, not while the content is still visible during a closing.
    m_navigation->setAttribute(Qt::WA_TransparentForMouseEvents, !m_presentation.expanded());
    // Three factors multiply: opening, hover and the room the feedback row leaves. Fully open, not
    // hovered, with hidden navigation and no notice, that is 1 × 0.25 × 1.
    notchSetReveal(m_navigation, e1 * m_navigationHover * (1 - m_feedbackPresence), 1);
}

void NotchSurface::syncContent(double p, bool reduce)
{
    const bool mounted = m_presentation.contentVisible() || m_presentation.expanded();
    if (!mounted) {
        if (m_content) {
            // Closing destroys the content, so whatever it has to keep must live in the objects
            // passed to it.
            delete m_content;
            m_content = nullptr;
        }
        m_contentOffset = 0;
        return;
    }
    // False while closing and in a preview, even though the content is mounted in both cases.
    const bool live = m_presentation.expanded() && !m_store.isPreview();
    const NotchStableContent key{&m_store, &m_preferences, &m_presentation, m_presentation.activity()};
    if (!m_content) {
        m_content = new NotchContentView(
            m_store, m_recorder, m_clipboard, m_preferences, key.activity, [this](NotchActivity tab) { m_presentation.setActivity(tab); },
            [this] {
                if (m_collapse)
                    m_collapse();
            },
            live, m_scriptReader, m_scriptModels, m_services, this);
        // The wrappers look at the surface's handlers when they are called, so handlers set after
        // the content was made still take effect.
        m_content->hideOverlays = [this] {
            if (hideOverlays)
                hideOverlays();
        };
        m_content->takeKeyboard = [this](QWidget* window) {
            if (takeKeyboard)
                takeKeyboard(window);
            else
                window->activateWindow();
        };
        // The content is the receiver, so the connection goes when it is deleted and each new
        // content makes its own.
        connect(&m_privacy, &OverlayPrivacyController::presentationModeChanged, m_content,
                &NotchContentView::presentationModeChanged);
        m_contentKey = key;
        ++m_contentBuilds;
        // A child added to a parent that is already on screen stays hidden until it is shown.
        m_content->show();
    } else if (!(key == m_contentKey)) {
        m_content->setActivity(key.activity);
        m_contentKey = key;
        ++m_contentBuilds;
    }
    m_content->setLive(live);
    const double e2 = contentReveal(p);
    // Grows from 99 % and slides down the last 5 pixels: halfway through the reveal the scale is
    // 0.995 and the offset -2.5. With reduced motion only the opacity changes.
    notchSetReveal(m_content, e2, reduce ? 1.0 : 0.99 + 0.01 * e2);
    m_contentOffset = reduce ? 0.0 : -notchContentSlide * (1 - e2);
    // Clicks count only past a progress of 0.8, so content that is still fading in cannot be hit
    // by accident.
    m_content->setAttribute(Qt::WA_TransparentForMouseEvents,
                            !(m_presentation.expanded() && p > notchContentClickProgress));
}

void NotchSurface::layoutChildren(double p)
{
    const QRectF surface = surfaceRect();
    const double w = width();
    const double header = m_presentation.displayedHeaderHeight();
    const double contentWidth = m_presentation.contentWidth();
    // toAlignedRect grows outwards to whole pixels, so nothing is cut at a half pixel: 200 wide in
    // 601 spans 200.5 to 400.5 and becomes 200 to 401.
    auto centred = [w](double childWidth, double top, double height) {
        return QRectF((w - childWidth) * 0.5, top, childWidth, height).toAlignedRect();
    };

    // Does not shrink with the progress; the mask below trims it to the current outline.
    m_backdrop->setGeometry(
        centred(contentWidth, 0, m_presentation.headerHeight() + m_presentation.contentHeight()));
    m_albumTint->setGeometry(m_backdrop->geometry());
    const QRect sideRect = centred(m_presentation.displayedCompactWidth(), 0, header);
    for (QWidget* side : {static_cast<QWidget*>(m_compact), m_shelfSummary, static_cast<QWidget*>(m_agentsSlot)})
        side->setGeometry(sideRect);
    m_feedback->setGeometry(centred(std::max(surface.width(), 0.0), 0, header));
    if (m_navigation)
        m_navigation->setGeometry(centred(contentWidth, 0, header));
    if (m_content)
        m_content->setGeometry(
            centred(contentWidth, header + m_contentOffset, m_presentation.contentHeight()));

    // Nothing outside the outline is drawn or takes clicks. An empty outline
    // masks everything away (an empty region would remove the mask).
    const QRegion outline = surface.isEmpty() ? QRegion() : NotchOutline{p}.region(surface);
    setMask(outline.isEmpty() ? QRegion(-2, -2, 1, 1) : outline);
    update();
}

void NotchSurface::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        // Escape is accepted even without a collapse handler, so it does not travel on to a
        // parent.
        if (m_collapse)
            m_collapse();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void NotchSurface::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Every child is centred in the widget's width and the mask is in its coordinates, so a new
    // size calls for a fresh layout.
    sync();
}

} // namespace pierlane
