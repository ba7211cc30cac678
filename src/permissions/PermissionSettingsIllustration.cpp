/*
 * Plays a short pointer-and-switch animation over a hand-painted settings window. A run is a chain
 * of single-shot waits: startRun resets the picture and books the first wait, and each timeout
 * lands in advance, which starts the motions of one stage and books the next. The animators hold
 * the moving values and repaint the scene as they change, while paintScene just reads them. Coming
 * on screen, a change of guide visibility, a replay and a change of Reduce Motion all meet in
 * restartTask, which cancels first and then decides whether to play.
 */
#include "permissions/PermissionSettingsIllustration.h"

#include "widgets/kit/WidgetStyle.h"

#include "widgets/kit/PierLaneLogo.h"
#include "foundation/Animation.h"
#include "permissions/PermissionViewParts.h"
#include "platform/SystemAppearance.h"
#include "widgets/kit/SettingsStyle.h"
#include "widgets/kit/SymbolCatalog.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QShowEvent>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace pierlane {

namespace {

constexpr double sceneCornerRadius = 10;
constexpr double panePadding = 12;
constexpr double paneSpacing = 12;
constexpr double sidebarPadding = 10;
constexpr double switchWidth = 32;
constexpr double switchHeight = 18;
constexpr double rowHeight = 18;
constexpr double idleHighlight = 0.06;
constexpr double reachedHighlight = 0.16;
// The drawn settings window's ground, as a dark window's background.
const QColor windowGround = QColor(0x1E, 0x1E, 0x1E);

QFont font(int pixelSize, QFont::Weight weight = QFont::Normal)
{
    QFont f;
    f.setPixelSize(pixelSize);
    f.setWeight(weight);
    return f;
}

// The text styles of the drawing.
QFont captionFont(QFont::Weight weight = QFont::Normal) { return font(10, weight); }
QFont smallFont(QFont::Weight weight = QFont::Normal) { return font(10, weight); }
QFont subheadlineFont() { return font(11, QFont::DemiBold); }
QFont calloutFont() { return font(12, QFont::Medium); }
constexpr int title3SymbolSize = 15;

// Where the pane's rows sit for a scene width.
struct SceneLayout {
    QRectF breadcrumb;
    QRectF title;
    double appCentre = 0;
    std::optional<double> secondCentre;
    QPointF switchCentre;
};

// Places the texts from the top down, so that a title that wraps can push the rows. paintScene and
// switchCentre both use this function, which keeps the pointer's target on the switch as drawn.
SceneLayout layoutScene(const PermissionSettingsIllustration::SceneTexts& texts, double width)
{
    using I = PermissionSettingsIllustration;
    SceneLayout layout;
    // The pane's content starts past the sidebar, the divider and the padding: 96 + 1 + 12 = 109.
    const double left = I::sidebarWidth + 1 + panePadding;
    // Below a scene width of 122 the padding would leave less than 1 for the text, so the max
    // keeps the column at least 1 wide.
    const double right = std::max(left + 1, width - panePadding);
    const QFontMetricsF breadcrumb(smallFont());
    layout.breadcrumb = QRectF(left, panePadding, right - left, breadcrumb.height());
    const QFontMetricsF title(subheadlineFont());
    // The height of 1000 is just room to wrap in; the height used is the one that comes back for
    // the wrapped text.
    const QRectF titleBounds = title.boundingRect(QRectF(0, 0, right - left, 1000), Qt::TextWordWrap, texts.paneTitle);
    layout.title = QRectF(left, layout.breadcrumb.bottom() + paneSpacing, right - left, titleBounds.height());
    // The rows stay where the pointer expects them unless a wrapped title
    // pushes them down.
    layout.appCentre = std::max(I::appRowCentreY, layout.title.bottom() + paneSpacing + rowHeight / 2);
    // The second row keeps its distance of 116 - 83 = 33 from the first, also when a long title
    // has moved the first one down.
    if (texts.secondRow)
        layout.secondCentre = layout.appCentre + (I::secondRowCentreY - I::appRowCentreY);
    // The switch sits on the second row if there is one. In a scene 400 wide its centre is at x =
    // 372.
    layout.switchCentre = QPointF(width - I::switchInsetFromRight, layout.secondCentre.value_or(layout.appCentre));
    return layout;
}

// The pointer arrow with its tip at the origin, 12 by 18 points as drawn at
// its natural size.
QPainterPath pointerArrow()
{
    QPainterPath path;
    path.moveTo(0, 0);
    path.lineTo(0, 15.5);
    path.lineTo(3.8, 12);
    path.lineTo(6.6, 18);
    path.lineTo(9.2, 16.9);
    path.lineTo(6.5, 11);
    path.lineTo(11.5, 11);
    path.closeSubpath();
    return path;
}

// The scene: draws itself through the illustration.
class Scene : public QWidget {
public:
    explicit Scene(PermissionSettingsIllustration* owner)
        : QWidget(owner)
        , m_owner(owner)
    {
        // The height is fixed and just the width varies, which is why layoutScene needs no more
        // than a width.
        setFixedHeight(PermissionSettingsIllustration::sceneHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Mouse events pass through to the parent, so the drawn switch does not react to a press.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        m_owner->paintScene(painter, QRectF(rect()));
    }

private:
    // This is also the Qt parent, which deletes the scene with itself, so a plain pointer is
    // enough.
    PermissionSettingsIllustration* m_owner;
};

} // namespace

// Automation is the one case with a second row, which also moves the switch down to that row in
// layoutScene.
PermissionSettingsIllustration::SceneTexts PermissionSettingsIllustration::texts(OnboardingPermission permission)
{
    // The drawing shows where the need is met on this desktop: the window
    // manager, the sound settings, the calendar folder, our own rows.
    switch (permission) {
    case OnboardingPermission::accessibility:
        return {QStringLiteral("Window manager"), QStringLiteral("Window manager ›"), QStringLiteral("Window list"),
                {}, 0};
    case OnboardingPermission::screenRecording:
        return {QStringLiteral("Display"), QStringLiteral("Display ›"), QStringLiteral("Screen capture"), {}, 0};
    case OnboardingPermission::reminders:
        return {QStringLiteral("Calendar folder"), QStringLiteral("Calendar folder ›"), QStringLiteral("Reminders"),
                {}, 0};
    case OnboardingPermission::microphone:
        return {QStringLiteral("Sound"), QStringLiteral("Sound › Input"), QStringLiteral("Microphone"), {}, 0};
    case OnboardingPermission::notifications:
        return {QStringLiteral("Notifications"), QStringLiteral("Notification service ›"),
                QStringLiteral("Notifications"), {}, 0};
    case OnboardingPermission::automation:
        return {QStringLiteral("Browser"), QStringLiteral("Browser › Media controls"), QStringLiteral("Browser music"),
                QStringLiteral("Your browser"), secondRowAutomationIndent};
    case OnboardingPermission::weatherLocation:
        return {QStringLiteral("Permissions"), QStringLiteral("Permissions › Local weather"),
                QStringLiteral("Latitude and longitude"), {}, 0};
    }
    // Reached by a value that no case handles; the empty texts still lay out.
    return {};
}

QString PermissionSettingsIllustration::accessibilityLabel(OnboardingPermission permission)
{
    return QStringLiteral("Settings illustration. ") + checkText(permission) + QLatin1Char(' ')
        + PermissionGuideStep::instruction(permission, 1);
}

// Builds the header and the scene but starts no run: m_onScreen is still false, so the first run
// waits for showEvent.
PermissionSettingsIllustration::PermissionSettingsIllustration(SystemAppearance& appearance,
                                                               OnboardingPermission permission, bool guideVisible,
                                                               QWidget* parent)
    : QWidget(parent)
    , m_permission(permission)
    , m_guideVisible(guideVisible)
    , m_appearance(&appearance)
    , m_wait(new QTimer(this))
    , m_glide(new Animator(0, this))
    , m_press(new Animator(1, this))
    , m_toggle(new Animator(0, this))
    , m_highlight(new Animator(idleHighlight, this))
{
    setObjectName(QStringLiteral("permission-guide.illustration"));
    m_lastReduceMotion = reduceMotion();
    m_wait->setSingleShot(true);
    // The run's waits are exact.
    m_wait->setTimerType(Qt::PreciseTimer);
    connect(m_wait, &QTimer::timeout, this, &PermissionSettingsIllustration::advance);

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(5);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    const QColor secondary = PermissionViewParts::secondaryText();
    header->addWidget(PermissionViewParts::text(QStringLiteral("Illustration"), 10, secondary, this));
    header->addStretch(1);
    m_static = PermissionViewParts::text(QStringLiteral("Static guide"), 10, secondary, this);
    header->addWidget(m_static);
    m_replay = new QToolButton(this);
    m_replay->setObjectName(QStringLiteral("permission-guide.replay"));
    m_replay->setText(QStringLiteral("Replay"));
    m_replay->setAccessibleName(QStringLiteral("Replay"));
    m_replay->setToolTip(QStringLiteral("Replays the illustration. Does not change permission access."));
    m_replay->setIcon(SymbolCatalog::icon(QStringLiteral("arrow.counterclockwise"), SettingsStyle::primary(), 10));
    m_replay->setIconSize(QSize(10, 10));
    m_replay->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_replay->setAutoRaise(true);
    QFont mini = m_replay->font();
    mini.setPixelSize(10);
    m_replay->setFont(mini);
    header->addWidget(m_replay);
    header->addWidget(PermissionViewParts::text(QStringLiteral("Does not change access"), 10, secondary, this));
    stack->addLayout(header);

    m_scene = new Scene(this);
    m_scene->setObjectName(QStringLiteral("permission-guide.illustration-scene"));
    // The painted texts are not widgets, so this name is what assistive tools get to read of the
    // scene.
    m_scene->setAccessibleName(accessibilityLabel(permission));
    stack->addWidget(m_scene);

    // Each change of an animated value repaints the scene. The empty qOverload picks the update
    // that takes no arguments, which drops the value the signal carries.
    for (Animator* animator : {m_glide, m_press, m_toggle, m_highlight}) {
        animator->setReduceMotion(m_lastReduceMotion);
        connect(animator, &Animator::valueChanged, m_scene, qOverload<>(&QWidget::update));
    }
    connect(m_replay, &QToolButton::clicked, this, &PermissionSettingsIllustration::replay);
    connect(m_appearance, &SystemAppearance::settingsChanged, this, [this] {
        const bool reduce = reduceMotion();
        // A settings change that leaves Reduce Motion as it was must not cut a run short.
        if (reduce == m_lastReduceMotion)
            return;
        m_lastReduceMotion = reduce;
        for (Animator* animator : {m_glide, m_press, m_toggle, m_highlight})
            animator->setReduceMotion(reduce);
        updateHeader();
        m_scene->update();
        restartTask();
    });
    updateHeader();
}

PermissionSettingsIllustration::~PermissionSettingsIllustration() = default;

bool PermissionSettingsIllustration::reduceMotion() const
{
    // The pointer becomes null when the appearance object is destroyed; motion then counts as
    // allowed.
    return m_appearance && m_appearance->reduceMotion();
}

bool PermissionSettingsIllustration::switchOn() const
{
    // Reduce Motion is asked first, so the switch reads as on even before anything has set
    // m_enabled. paintScene makes the same choice for the drawn switch.
    return reduceMotion() || m_enabled;
}

// A snapshot for comparing. The restarts in this class come from the places that change these
// values, not from comparing keys.
PermissionSettingsIllustration::AnimationKey PermissionSettingsIllustration::animationKey() const
{
    return {m_revision, m_guideVisible, reduceMotion()};
}

void PermissionSettingsIllustration::setGuideVisible(bool visible)
{
    if (visible == m_guideVisible)
        return;
    // Hiding the guide goes through restartTask as well: it cancels the run and starts none.
    // Showing the guide again plays only if a run is still owed.
    m_guideVisible = visible;
    updateHeader();
    restartTask();
}

void PermissionSettingsIllustration::replay()
{
    // Never restarts a run in mid-play, nor plays for a hidden guide.
    if (m_playing || !m_guideVisible)
        return;
    // Putting the revision ahead of m_playedRevision is what makes restartTask start a run. Under
    // Reduce Motion none starts, and the run stays owed until the setting is turned off.
    ++m_revision;
    restartTask();
}

void PermissionSettingsIllustration::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A second show event without a hide in between must not restart a run in progress.
    if (m_onScreen)
        return;
    m_onScreen = true;
    restartTask();
}

void PermissionSettingsIllustration::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (!m_onScreen)
        return;
    // Cleared before the cancel, which emits signals: a listener that calls replay from there then
    // starts nothing off screen.
    m_onScreen = false;
    cancelTask();
}

// Requests made off screen are dropped here, and the next showEvent settles them from the
// revision, the guide's visibility and Reduce Motion as they stand then.
void PermissionSettingsIllustration::restartTask()
{
    if (!m_onScreen)
        return;
    // The cancel comes before the checks below, so a run in progress ends in its finished picture
    // even when no new run follows.
    cancelTask();
    if (reduceMotion()) {
        // The finished picture at once; the pointer stays hidden.
        m_enabled = true;
        // paintScene does not read this value under Reduce Motion, but needs it at 1 if the
        // setting is turned off while no run is owed.
        jump(m_toggle, 1);
        setStep(1);
        setPlaying(false);
        m_scene->update();
        return;
    }
    // At first this compares 0 < 1 and plays. startRun then makes it 1 < 1, so coming back on
    // screen leaves the finished picture alone until a replay raises the revision to 2.
    if (m_playedRevision < m_revision && m_guideVisible)
        startRun();
}

// Does nothing without a run in progress, so a picture at rest keeps its step and no signal is
// sent.
void PermissionSettingsIllustration::cancelTask()
{
    if (!m_running)
        return;
    m_running = false;
    m_wait->stop();
    finishInstantly();
}

// Leaves m_glide where it is: the pointer is drawn only while playing, and startRun puts it back
// to 0.
void PermissionSettingsIllustration::finishInstantly()
{
    m_enabled = true;
    m_clicking = false;
    jump(m_toggle, 1);
    jump(m_press, 1);
    setStep(2);
    setPlaying(false);
    m_scene->update();
}

void PermissionSettingsIllustration::startRun()
{
    m_running = true;
    // Settled at the start of the run, not at its end, which is why a cancelled run is not owed
    // again.
    m_playedRevision = m_revision;
    m_enabled = false;
    m_pointerAtSwitch = false;
    m_clicking = false;
    // These jump instead of moving, or a replay would open with the last picture running
    // backwards.
    jump(m_toggle, 0);
    jump(m_glide, 0);
    jump(m_press, 1);
    setStep(0);
    setPlaying(true);
    m_scene->update();
    m_stage = 1;
    schedule(glideAt);
}

// Stages 1 to 3 each start their motions and book the next wait; stage 4 lands in the default
// branch and ends the run. The run's times count from its start, so each wait is a difference:
// 750, 950, 180 and 1400 ms, 3280 ms together.
void PermissionSettingsIllustration::advance()
{
    if (!m_running)
        return;
    switch (m_stage) {
    case 1:
        // The pointer glides to the switch; the sidebar item brightens.
        m_pointerAtSwitch = true;
        animate(m_glide, 1, glideDuration, true);
        // Must come before m_stage moves to 2, because setStep lets the sidebar highlight fade in
        // only while the stage is still 1; otherwise it would jump.
        setStep(1);
        m_stage = 2;
        schedule(clickAt - glideAt);
        break;
    case 2:
        // The click: the pointer shrinks to 0.82 and the switch slides over in the same 0.18 s,
        // which is also the wait until the release.
        m_clicking = true;
        m_enabled = true;
        animate(m_press, pressedPointerScale, clickDuration, true);
        animate(m_toggle, 1, clickDuration, true);
        m_stage = 3;
        schedule(releaseAt - clickAt);
        break;
    case 3:
        // The release: the pointer grows back within 0.18 s, and the rest of the 1.4 s wait holds
        // the picture on step 1 before the guide moves to step 2.
        m_clicking = false;
        animate(m_press, 1, releaseDuration, false);
        m_stage = 4;
        schedule(finishAt - releaseAt);
        break;
    default:
        // Cleared before the signals go out, so that a listener that calls replay when playing
        // ends gets a new run. Clearing it afterwards would stop that run at its first timeout.
        m_running = false;
        setStep(2);
        setPlaying(false);
        break;
    }
    m_scene->update();
}

void PermissionSettingsIllustration::schedule(double seconds)
{
    // At a time scale of 0.5 the 950 ms wait becomes 475 ms. At 0 the timeout still comes through
    // the event loop, so advance does not nest within itself.
    m_wait->start(int(std::lround(seconds * 1000 * m_timeScale)));
}

void PermissionSettingsIllustration::setStep(int step)
{
    // The clamp keeps the index within the guide's steps before it is stored and sent to
    // listeners.
    step = std::clamp(step, 0, PermissionGuideStep::count - 1);
    // The sidebar item's ground follows the step; it changes with the glide
    // when the run moves on, at once otherwise.
    const double highlight = step > 0 ? reachedHighlight : idleHighlight;
    if (m_running && step == 1 && m_stage == 1)
        animate(m_highlight, highlight, glideDuration, true);
    else
        jump(m_highlight, highlight);
    // The highlight above is applied even when the step stays the same; a repeated step just sends
    // no signal.
    if (step == m_step)
        return;
    m_step = step;
    emit stepChanged(step);
}

void PermissionSettingsIllustration::setPlaying(bool playing)
{
    if (playing == m_playing)
        return;
    m_playing = playing;
    // The header is refreshed before the signal, so a listener finds the Replay button already in
    // its new state.
    updateHeader();
    emit playingChanged(playing);
}

void PermissionSettingsIllustration::animate(Animator* animator, double target, double duration, bool easeInOut)
{
    const double scaled = duration * m_timeScale;
    // A time scale of 0 makes every duration 0, and the target is then set outright instead of
    // being handed to a motion without length.
    if (scaled <= 0) {
        jump(animator, target);
        return;
    }
    // The track starts from the animator's present value, so a motion begun during another one
    // carries on from where the value stands.
    if (easeInOut) {
        // One cubic keyframe that starts and ends at rest: ease in and out.
        animator->play(KeyframeTrack{animator->value(), {CubicKeyframe{target, scaled}}});
    } else {
        animator->animateTo(target, EaseOut{scaled});
    }
}

void PermissionSettingsIllustration::jump(Animator* animator, double target)
{
    animator->jumpTo(target);
}

// The static label and the Replay button take turns by Reduce Motion, one of them shown at a time.
// The button's enabled state mirrors the guard in replay and must change together with it.
void PermissionSettingsIllustration::updateHeader()
{
    const bool reduce = reduceMotion();
    m_static->setVisible(reduce);
    m_replay->setVisible(!reduce);
    m_replay->setEnabled(!m_playing && m_guideVisible);
}

double PermissionSettingsIllustration::sceneWidth() const
{
    return m_scene->width();
}

// Laid out anew from the width on each call, so the pointer's target follows a resize, even in the
// middle of a glide.
QPointF PermissionSettingsIllustration::switchCentre(double width) const
{
    return layoutScene(texts(m_permission), width).switchCentre;
}

// A straight line between the two resting points; the easing is already in the glide value. In a
// scene 400 wide whose switch is at (372, 83), a value of 0.5 puts the pointer halfway from (68,
// 99), at (220, 91).
QPointF PermissionSettingsIllustration::pointerPosition() const
{
    const QPointF start = pointerStart();
    const QPointF end = switchCentre(sceneWidth());
    const double t = m_glide->value();
    return start + (end - start) * t;
}

double PermissionSettingsIllustration::pointerScale() const
{
    return m_press->value();
}

// Paints from back to front, so the pointer lies over the switch. It changes no state and may run
// at any point of a run.
void PermissionSettingsIllustration::paintScene(QPainter& painter, const QRectF& rect) const
{
    const SceneTexts sceneTexts = texts(m_permission);
    const SceneLayout layout = layoutScene(sceneTexts, rect.width());
    const QColor primary = SettingsStyle::primary();
    const QColor secondary = PermissionViewParts::secondaryText();
    const QColor accent = SettingsStyle::accent();

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath outline;
    outline.addRoundedRect(rect, sceneCornerRadius, sceneCornerRadius);
    painter.fillPath(outline, windowGround);
    // Keeps the square corners of the sidebar fill inside the rounded outline.
    painter.setClipPath(outline);

    // Sidebar.
    const QRectF sidebar(rect.left(), rect.top(), sidebarWidth, rect.height());
    painter.fillRect(sidebar, WidgetStyle::withOpacity(primary, 0.035));
    const QRectF sidebarContent = sidebar.adjusted(sidebarPadding, sidebarPadding, -sidebarPadding, -sidebarPadding);
    double y = sidebarContent.top();
    SymbolCatalog::paint(painter, QRectF(sidebarContent.left(), y, title3SymbolSize, title3SymbolSize),
                         QStringLiteral("gearshape"), title3SymbolSize, primary);
    y += title3SymbolSize + 12;
    painter.setPen(primary);
    painter.setFont(captionFont(QFont::DemiBold));
    const QFontMetricsF caption(captionFont(QFont::DemiBold));
    const QRectF systemSettings(sidebarContent.left(), y, sidebarContent.width(), caption.lineSpacing() * 2);
    painter.drawText(systemSettings, Qt::AlignLeft | Qt::AlignTop, QStringLiteral("System\nSettings"));
    y = systemSettings.bottom() + 12;
    const QFontMetricsF item(smallFont(QFont::Medium));
    // The item's name wraps rather than being cut short.
    const QRectF itemText = item.boundingRect(QRectF(0, 0, sidebarContent.width() - 12, 200),
                                              Qt::AlignLeft | Qt::TextWordWrap, sceneTexts.sidebarItem);
    // The 12 taken from the measuring width and added to the height here is the 6 of padding on
    // each side that the text rectangle below takes off again. Change them together, or the name
    // wraps differently from how it was measured.
    const QRectF itemRect(sidebarContent.left(), y, sidebarContent.width(), itemText.height() + 12);
    QPainterPath itemShape;
    itemShape.addRoundedRect(itemRect, 5, 5);
    painter.fillPath(itemShape, WidgetStyle::withOpacity(accent, m_highlight->value()));
    painter.setFont(smallFont(QFont::Medium));
    painter.setPen(primary);
    painter.drawText(itemRect.adjusted(6, 6, -6, -6), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap,
                     sceneTexts.sidebarItem);

    // Divider.
    painter.fillRect(QRectF(sidebar.right(), rect.top(), 1, rect.height()), WidgetStyle::withOpacity(primary, 0.1));

    // Main pane.
    painter.setFont(smallFont());
    painter.setPen(secondary);
    painter.drawText(layout.breadcrumb, Qt::AlignLeft | Qt::AlignTop, sceneTexts.breadcrumb);
    painter.setFont(subheadlineFont());
    painter.setPen(primary);
    painter.drawText(layout.title, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, sceneTexts.paneTitle);

    const double left = layout.breadcrumb.left();
    const QRectF logo(left, layout.appCentre - 17.0 / 2, 26, 17);
    PierLaneLogo::paint(painter, logo, primary);
    painter.setFont(calloutFont());
    const QFontMetricsF callout(calloutFont());
    painter.drawText(QRectF(logo.right() + 8, layout.appCentre - callout.height() / 2, 120, callout.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("PierLane"));
    if (sceneTexts.secondRow && layout.secondCentre) {
        painter.setFont(captionFont());
        const QFontMetricsF rowFont(captionFont());
        // The label ends 4 before the switch. In a scene 400 wide with an indent of 34 that leaves
        // 372 - 16 - 4 - 109 - 34 = 209 for the text.
        painter.drawText(QRectF(left + sceneTexts.secondRowIndent, *layout.secondCentre - rowFont.height() / 2,
                                layout.switchCentre.x() - switchWidth / 2 - 4 - left - sceneTexts.secondRowIndent,
                                rowFont.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, *sceneTexts.secondRow);
    }

    // The switch.
    const double on = reduceMotion() ? 1.0 : m_toggle->value();
    const QRectF track(layout.switchCentre.x() - switchWidth / 2, layout.switchCentre.y() - switchHeight / 2,
                       switchWidth, switchHeight);
    QPainterPath trackShape;
    trackShape.addRoundedRect(track, switchHeight / 2, switchHeight / 2);
    // The track's colour follows the same value as the knob, so both arrive together.
    painter.fillPath(trackShape, WidgetStyle::mix(WidgetStyle::withOpacity(primary, 0.22), accent, on));
    const double knob = switchHeight - 4;
    // The knob is 14 wide and travels 32 - 14 - 4 = 14: its left edge goes from 2 to 16 within the
    // track, which leaves a gap of 2 at either end.
    const double knobX = track.left() + 2 + (track.width() - knob - 4) * on;
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(Qt::white));
    painter.drawEllipse(QRectF(knobX, track.top() + 2, knob, knob));

    // The pointer.
    if (pointerShown()) {
        const QPainterPath arrow = pointerArrow();
        const QRectF bounds = arrow.boundingRect();
        painter.save();
        // The transforms apply to the arrow from the last to the first: its centre goes to the
        // origin, it is scaled there and then put in place. It therefore shrinks about its centre,
        // and the position means that centre, not the tip.
        painter.translate(pointerPosition());
        painter.scale(pointerScale(), pointerScale());
        painter.translate(-bounds.center());
        // The light stroke goes first. The fill then covers its inner half and leaves a rim 1 wide
        // at full scale.
        painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.7f), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(arrow);
        painter.setPen(Qt::NoPen);
        painter.setBrush(primary);
        painter.drawPath(arrow);
        painter.restore();
    }

    // The border is drawn without the clip, so its edge is not cut. The inset of 0.25 is half the
    // pen's width of 0.5, which keeps the whole line inside the rectangle.
    painter.setClipping(false);
    painter.setPen(QPen(WidgetStyle::withOpacity(primary, 0.12), 0.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(rect.adjusted(0.25, 0.25, -0.25, -0.25), sceneCornerRadius, sceneCornerRadius);
    painter.restore();
}

} // namespace pierlane
