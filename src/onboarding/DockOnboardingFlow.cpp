/*
 * Runs the welcome from a hidden start through a short introduction to the steps. Showing the
 * widget or a change in the store calls restartIntroduction(); a zero timer then runs
 * runIntroduction(), which presents the steps at once or reveals the header and lets m_sleep
 * present them later. setShowStep() creates the stage, and reset() returns everything to the
 * start. updateHeader() sets the animators' targets, and relayout() turns their values into
 * geometry.
 */
#include "onboarding/DockOnboardingFlow.h"

#include "widgets/kit/DeskToolStyle.h"

#include "widgets/kit/PierLaneLogo.h"
#include "dock/model/DockStore.h"
#include "foundation/Animation.h"
#include "widgets/kit/SettingsPressStyle.h"
#include "onboarding/DockOnboardingBackdrop.h"
#include "onboarding/DockOnboardingStage.h"
#include "onboarding/OnboardingActionStyle.h"
#include "widgets/kit/LayerOpacity.h"
#include "platform/SystemAppearance.h"
#include "widgets/kit/WidgetStyle.h"

#include <QHBoxLayout>
#include <QLabel>

#include <algorithm>
#include <cmath>

namespace pierlane {

namespace {

int points(double value)
{
    return int(std::lround(value));
}

} // namespace

// Sizes for one width. At 600 the logo is 144 wide: before the steps the header sits centred at x
// = 228, and with them it moves to 16 and the stage starts at 164. At 400 the layout is narrow,
// with a logo width of 96, and the stage takes the full width.
DockOnboardingFlow::Metrics DockOnboardingFlow::metrics(double width, bool showStep)
{
    Metrics m;
    m.logoWidth = std::clamp(0.24 * width, 92.0, 158.0);
    m.narrow = width < 460;
    m.sideBySide = width >= 600 && showStep;
    m.stageInset = m.sideBySide ? m.logoWidth + 20 : 0;
    m.headerX = m.sideBySide ? 16 : (width - m.logoWidth) / 2;
    m.logoFrame = m.narrow ? QSizeF(26, 22) : QSizeF(34, 22);
    m.nameSize = m.narrow ? 13 : 16;
    return m;
}

// services.appearance is dereferenced at once, so it must not be null. The store is tested before
// use later on, since it may go away first.
DockOnboardingFlow::DockOnboardingFlow(DockStore& store, QWidget* parent, DockPermissionServices services)
    : QWidget(parent)
    , m_store(&store)
    , m_services(services)
    , m_appearance(*services.appearance)
    , m_headerOpacity(new Animator(0, this))
    , m_headerX(new Animator(0, this))
    , m_stageOpacity(new Animator(0, this))
{
    setObjectName(QStringLiteral("dock-onboarding"));
    setAttribute(Qt::WA_TranslucentBackground);
    QPalette ink = palette();
    ink.setColor(QPalette::WindowText, WidgetStyle::primary(true));
    ink.setColor(QPalette::ButtonText, WidgetStyle::primary(true));
    setPalette(ink);

    // With a zero interval the run waits for the event loop, so several restarts in one turn, such
    // as two store signals in a row, end in one introduction.
    m_restart.setSingleShot(true);
    m_restart.setInterval(0);
    connect(&m_restart, &QTimer::timeout, this, &DockOnboardingFlow::runIntroduction);
    m_sleep.setSingleShot(true);
    m_sleep.setInterval(introductionDelayMilliseconds);
    connect(&m_sleep, &QTimer::timeout, this, [this] {
        if (m_appeared)
            presentSteps();
    });

    m_backdrop = new DockOnboardingBackdrop(m_appearance, this);

    // The header: the logo and the name, centred in the logo width.
    m_header = new QWidget(this);
    m_header->setObjectName(QStringLiteral("dock-onboarding.header"));
    auto* header = new QHBoxLayout(m_header);
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(headerSpacing);
    header->setAlignment(Qt::AlignCenter);
    m_logo = new PierLaneLogo(m_header);
    m_logo->setPalette(ink);
    header->addWidget(m_logo, 0, Qt::AlignVCenter);
    m_name = new QLabel(productName, m_header);
    m_name->setObjectName(QStringLiteral("dock-onboarding.name"));
    m_name->setTextFormat(Qt::PlainText);
    header->addWidget(m_name, 0, Qt::AlignVCenter);
    // Matches the opacity animator's starting value, which has not been signalled to the header
    // yet.
    showLayer(*m_header, 0);

    m_skip = new SettingsPressButton(m_appearance, skipIntroTitle, SettingsPressStyle{true}, this);
    m_skip->setObjectName(QStringLiteral("dock-onboarding.skip-intro"));
    m_skip->setAccessibleName(skipIntroLabel);
    QFont skipFont = m_skip->font();
    skipFont.setPixelSize(10);
    m_skip->setFont(skipFont);
    QPalette skipInk = m_skip->palette();
    skipInk.setColor(QPalette::ButtonText, DeskToolStyle::secondary());
    m_skip->setPalette(skipInk);
    connect(m_skip, &QAbstractButton::clicked, this, &DockOnboardingFlow::skipIntro);

    connect(m_headerOpacity, &Animator::valueChanged, this,
            [this](double value) { showLayer(*m_header, value); });
    connect(m_headerX, &Animator::valueChanged, this, &DockOnboardingFlow::relayout);
    // The stage is created late and dropped by reset(), so each step of the fade checks for it.
    connect(m_stageOpacity, &Animator::valueChanged, this, [this](double value) {
        if (m_stage)
            showLayer(*m_stage, value);
    });

    // The introduction's restart key.
    connect(&store, &DockStore::dockVisibleChanged, this, &DockOnboardingFlow::restartIntroduction);
    connect(&store, &DockStore::onboardingExpandedChanged, this, &DockOnboardingFlow::restartIntroduction);
    // Closing the welcome only marks a reset, which showEvent() carries out; if it becomes visible
    // again first, the mark is cleared.
    connect(&store, &DockStore::onboardingVisibleChanged, this, [this] {
        if (m_store)
            m_resetPending = !m_store->onboardingVisible();
    });
    // Remembered so that other appearance changes do not restart the introduction.
    m_lastReduceMotion = reduceMotion();
    connect(&m_appearance, &SystemAppearance::settingsChanged, this,
            [this](const AppearanceSettings& settings) {
                if (settings.reduceMotion == m_lastReduceMotion)
                    return;
                m_lastReduceMotion = settings.reduceMotion;
                updateHeader(false);
                restartIntroduction();
            });

    updateHeader(false);
    relayout();
}

DockOnboardingFlow::~DockOnboardingFlow()
{
    // A hold left in place would outlive the widget that could release it.
    if (m_holding && m_store)
        m_store->holdInteraction(m_hold, false);
}

DockStore* DockOnboardingFlow::store() const
{
    return m_store;
}

// m_showStep is tested first because m_revealed is set as well once the steps are up.
DockOnboardingFlow::State DockOnboardingFlow::state() const
{
    if (m_showStep)
        return State::steps;
    return m_revealed ? State::introducing : State::waiting;
}

double DockOnboardingFlow::headerOpacity() const
{
    return m_headerOpacity->value();
}

bool DockOnboardingFlow::reduceMotion() const
{
    return m_appearance.reduceMotion();
}

void DockOnboardingFlow::setIntroductionDelay(int milliseconds)
{
    m_sleep.setInterval(std::max(milliseconds, 0));
}

// ---- Appearance ----

void DockOnboardingFlow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_appeared)
        return;
    // Runs before the hold is taken, since reset() releases the current hold and makes a new id.
    if (m_resetPending)
        reset();
    m_appeared = true;
    if (m_store) {
        m_holding = true;
        m_store->holdInteraction(m_hold, true);
    }
    relayout();
    restartIntroduction();
}

void DockOnboardingFlow::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Cleared whatever the cause of hiding. If only the dock was hidden, stage and step flag stay,
    // and the next showing continues at the steps without an introduction.
    m_appeared = false;
    m_restart.stop();
    m_sleep.stop();
    if (m_holding && m_store)
        m_store->holdInteraction(m_hold, false);
    m_holding = false;
    // Removed (hidden itself, not with the dock): the next showing starts
    // the welcome afresh.
    if (isHidden())
        reset();
}

void DockOnboardingFlow::reset()
{
    m_restart.stop();
    m_sleep.stop();
    m_resetPending = false;
    m_showStep = false;
    m_startsWithFeatures = false;
    m_skipped = false;
    m_revealed = false;
    m_pendingFailure.reset();
    if (m_holding && m_store)
        m_store->holdInteraction(m_hold, false);
    m_holding = false;
    // A fresh id, so the next showing's hold is not mistaken for the one just released.
    m_hold = QUuid::createUuid();
    if (m_stage) {
        // Hidden now but deleted from the event loop, so a call that came from within the stage
        // can still return into it.
        m_stage->hide();
        m_stage->deleteLater();
        m_stage = nullptr;
    }
    m_stageOpacity->jumpTo(0);
    m_lastSideBySide = false;
    updateHeader(false);
    relayout();
    emit stateChanged();
}

void DockOnboardingFlow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Comes before relayout(), which reads the header's position from the animator set here.
    updateHeader(false);
    relayout();
}

// ---- The introduction ----

void DockOnboardingFlow::restartIntroduction()
{
    // Cancels the running introduction: a wait in progress ends without
    // presenting anything.
    m_sleep.stop();
    // While the widget is not showing, this only cancels the wait; showEvent() calls it again.
    if (m_appeared)
        m_restart.start();
}

void DockOnboardingFlow::runIntroduction()
{
    if (!m_appeared || !m_store)
        return;
    m_sleep.stop();
    DockStore& store = *m_store;
    // Nothing starts with the dock out of sight; dockVisibleChanged brings the next attempt.
    if (!store.dockVisible())
        return;
    // Also ends the restart that presentSteps() causes itself by expanding the store.
    if (m_showStep)
        return;
    if (store.onboardingExpanded()) {
        // Raised straight at its step area: no introduction, and the stage
        // starts with the permissions.
        m_revealed = true;
        setShowStep(false);
        return;
    }
    // Set before the steps are presented, because setShowStep() reads it when it picks the stage's
    // first step.
    m_startsWithFeatures = true;
    if (reduceMotion() || m_skipped || store.isPreview()) {
        presentSteps();
        return;
    }
    m_revealed = true;
    updateHeader(true);
    emit stateChanged();
    m_sleep.start();
}

// Expanding comes last: the restart it may trigger then finds m_showStep set and does nothing.
void DockOnboardingFlow::presentSteps()
{
    if (!m_store)
        return;
    m_revealed = true;
    setShowStep(!reduceMotion() && !m_skipped);
    emit stepsPresented();
    m_store->setOnboardingExpanded(true);
}

void DockOnboardingFlow::setShowStep(bool animated)
{
    m_showStep = true;
    // The stage is made once and kept until reset(), so its first step is decided here and a later
    // call does not replace it.
    if (!m_stage && m_store) {
        const DockOnboardingStep first = m_startsWithFeatures ? DockOnboardingStep::feature(DockOnboardingFeature::dock)
                                                              : DockOnboardingStep::permissions();
        m_stage = new DockOnboardingStage(*m_store, first, this, nullptr, m_services);
        showLayer(*m_stage, 0);
        // Delivers a failure reported before there was a stage to show it.
        if (m_pendingFailure) {
            m_stage->showFailure(m_pendingFailure->first, m_pendingFailure->second);
            m_pendingFailure.reset();
        }
    }
    // Gives the stage its place before the fade starts; the second call below applies what
    // updateHeader() changed.
    relayout();
    m_stageOpacity->setReduceMotion(!animated);
    m_stageOpacity->jumpTo(0);
    m_stageOpacity->animateTo(1, EaseOut{revealDuration});
    updateHeader(animated);
    relayout();
    emit stateChanged();
}

// Ends the wait and starts over; the next run sees m_skipped and presents the steps directly. The
// flag stays until reset(), so further clicks do nothing.
void DockOnboardingFlow::skipIntro()
{
    if (m_skipped)
        return;
    m_skipped = true;
    restartIntroduction();
}

void DockOnboardingFlow::showFailure(OnboardingPermission permission, const QString& text)
{
    if (m_stage) {
        m_stage->showFailure(permission, text);
        return;
    }
    // Only the latest failure is kept until the stage exists; reset() drops it.
    m_pendingFailure = std::make_pair(permission, text);
}

// ---- Layout ----

void DockOnboardingFlow::updateHeader(bool animated)
{
    const bool motion = !reduceMotion();
    const Metrics m = metrics(width(), m_showStep);
    // Present unless the steps fill the flow; visible once revealed.
    const bool present = !(m_showStep && !m.sideBySide);
    // At 500 wide the steps fill the flow and the header fades out; at 700 it stays beside them.
    // Under reduced motion it is shown without waiting to be revealed.
    const double opacity = present && (m_revealed || m_showStep || !motion) ? 1 : 0;
    m_headerOpacity->setReduceMotion(!(animated && motion));
    m_headerOpacity->animateTo(opacity, EaseOut{revealDuration});
    // On a wide dock the header glides to the leading edge when the steps
    // come; a resize just moves it.
    const bool glide = m.sideBySide != m_lastSideBySide && motion && animated;
    m_lastSideBySide = m.sideBySide;
    // At 700 wide the header glides from (700 - 158) / 2 = 271 to 16. Otherwise it jumps, except
    // that a glide already heading for the same x is left to finish.
    if (glide) {
        m_headerX->setReduceMotion(false);
        m_headerX->animateTo(m.headerX, Spring{headerSpringResponse, 1.0});
    } else if (!m_headerX->isRunning() || m_headerX->target() != m.headerX) {
        m_headerX->jumpTo(m.headerX);
    }
}

void DockOnboardingFlow::relayout()
{
    const Metrics m = metrics(width(), m_showStep);
    m_backdrop->setGeometry(rect());
    m_backdrop->lower();

    m_logo->setFixedSize(m.logoFrame.toSize());
    QFont nameFont = m_name->font();
    // The font is set only when it differs, since this also runs at every step of the glide.
    if (nameFont.pixelSize() != m.nameSize || nameFont.weight() != QFont::Medium) {
        nameFont.setPixelSize(m.nameSize);
        nameFont.setWeight(QFont::Medium);
        m_name->setFont(nameFont);
    }
    // Uses the animated value rather than the target in `m`, so each valueChanged moves the header
    // a little.
    m_header->setGeometry(points(m_headerX->value()), 0, points(m.logoWidth), height());

    const QSize skip = m_skip->sizeHint();
    m_skip->setGeometry(width() - skipTrailingPadding - skip.width(), (height() - skip.height()) / 2, skip.width(),
                        skip.height());
    m_skip->setVisible(!m_showStep);

    if (m_stage) {
        // The stage takes what the inset leaves, 436 of 600, and not less than zero.
        m_stage->setGeometry(points(m.stageInset), 0, std::max(width() - points(m.stageInset), 0), height());
        m_stage->raise();
    }
    // Last, so the button lies above the backdrop, the header and the stage.
    m_skip->raise();
}

} // namespace pierlane
