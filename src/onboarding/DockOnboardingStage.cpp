/*
 * Runs the welcome's step area as two stacked layers, a tour row and a permission guide,
 * cross-faded by one phase value between 0 and 1. Showing the widget takes an interaction hold on
 * the store, then either asks for the tour or moves on to the permissions; the store's
 * tour-finished signal later makes the same move. These moves go through change(), which builds
 * the guide when it is first needed. The guide's completion callback leads to finish(), which ends
 * the welcome and records it.
 */
#include "onboarding/DockOnboardingStage.h"

#include "widgets/kit/DeskToolStyle.h"

#include "dock/model/DockStore.h"
#include "foundation/Animation.h"
#include "onboarding/DockPermissionGuide.h"
#include "onboarding/OnboardingActionStyle.h"
#include "widgets/kit/LayerOpacity.h"
#include "dock/model/PermissionMonitor.h"
#include "platform/SystemAppearance.h"
#include "platform/UserDefaults.h"
#include "widgets/kit/WidgetStyle.h"

#include <QHBoxLayout>
#include <QLabel>

namespace pierlane {

// `services.appearance` is dereferenced here, so it must be set. The phase starts at the end that
// matches `step`, so a stage created on the permissions does not fade over from the tour row.
DockOnboardingStage::DockOnboardingStage(DockStore& store, DockOnboardingStep step, QWidget* parent,
                                         UserDefaults* defaults, DockPermissionServices services)
    : QWidget(parent)
    , m_store(&store)
    , m_services(services)
    , m_appearance(*services.appearance)
    , m_defaults(defaults)
    , m_step(step)
    , m_initialStep(step)
    , m_phase(new Animator(step.isPermissions() ? 1 : 0, this))
{
    setObjectName(QStringLiteral("dock-onboarding-stage"));
    setAttribute(Qt::WA_TranslucentBackground);
    QPalette ink = palette();
    ink.setColor(QPalette::WindowText, WidgetStyle::primary(true));
    ink.setColor(QPalette::ButtonText, WidgetStyle::primary(true));
    setPalette(ink);

    // The tour row: the text takes the room the button leaves, centred.
    m_tourWaiting = new QWidget(this);
    m_tourWaiting->setObjectName(QStringLiteral("dock-onboarding-stage.tour"));
    auto* row = new QHBoxLayout(m_tourWaiting);
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(14);
    m_tourText = new QLabel(tourPlayingText, m_tourWaiting);
    m_tourText->setTextFormat(Qt::PlainText);
    m_tourText->setAlignment(Qt::AlignCenter);
    // With the width hint ignored, a long text cannot widen the row or squeeze the button; the
    // stretch of 1 gives the label what is left.
    m_tourText->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    QFont textFont = m_tourText->font();
    textFont.setPixelSize(12);
    m_tourText->setFont(textFont);
    QPalette textInk = m_tourText->palette();
    textInk.setColor(QPalette::WindowText, DeskToolStyle::secondary());
    m_tourText->setPalette(textInk);
    row->addWidget(m_tourText, 1, Qt::AlignVCenter);
    m_skipTour = new OnboardingActionButton(skipTourTitle, OnboardingActionStyle{true, false}, m_tourWaiting);
    m_skipTour->setObjectName(QStringLiteral("dock-onboarding-stage.skip-tour"));
    m_skipTour->setAccessibleName(skipTourLabel);
    row->addWidget(m_skipTour, 0, Qt::AlignVCenter);
    connect(m_skipTour, &QAbstractButton::clicked, this, &DockOnboardingStage::skipTour);

    connect(m_phase, &Animator::valueChanged, this, &DockOnboardingStage::placeLayers);
    // The end of the tour moves on; the value at appearance does not.
    connect(&store, &DockStore::onboardingTourFinishedChanged, this, [this] {
        // A change of the flag to false is ignored, and so is one that arrives when the
        // permissions are already showing.
        if (m_store && m_store->onboardingTourFinished() && !m_step.isPermissions())
            change(DockOnboardingStep::permissions(), true);
    });

    // The step is already equal here, so this emits no stepChanged; it is called to build the
    // guide.
    if (m_step.isPermissions())
        change(m_step, false);
    placeLayers();
}

DockOnboardingStage::~DockOnboardingStage()
{
    // A hide event may already have released the hold, and the store may be gone before the stage.
    if (m_holding && m_store)
        m_store->holdInteraction(m_hold, false);
}

bool DockOnboardingStage::reduceMotion() const
{
    return m_appearance.reduceMotion();
}

void DockOnboardingStage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A repeated show without a hide between neither takes a second hold nor asks for the tour
    // again.
    if (m_holding || !m_store)
        return;
    m_holding = true;
    m_store->holdInteraction(m_hold, true);
    beginTourIfNeeded();
}

void DockOnboardingStage::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (m_holding && m_store)
        m_store->holdInteraction(m_hold, false);
    m_holding = false;
}

void DockOnboardingStage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeLayers();
}

// Runs again after each hide and show, so an unfinished tour is requested anew. After the request
// the step stays as it is until the store reports the end.
void DockOnboardingStage::beginTourIfNeeded()
{
    if (!m_store || m_step.isPermissions())
        return;
    if (!m_store->onboardingTourFinished() && m_store->presentOnboardingTour) {
        m_store->presentOnboardingTour();
        return;
    }
    // The tour was seen, or there is no window to play it in.
    change(DockOnboardingStep::permissions(), true);
}

void DockOnboardingStage::change(const DockOnboardingStep& step, bool animated)
{
    const bool changed = !(step == m_step);
    m_step = step;
    if (m_step.isPermissions() && !m_guide && m_store) {
        m_guide = new DockPermissionGuide(*m_store, true, [this] { finish(); }, this, m_services);
        m_guide->setGeometry(rect());
        // A failure that came before the guide existed is delivered once, then forgotten.
        if (m_pendingFailure) {
            m_guide->showFailure(m_pendingFailure->first, m_pendingFailure->second);
            m_pendingFailure.reset();
        }
    }
    const double target = m_step.isPermissions() ? 1 : 0;
    // Set before each run, so an unanimated change does not affect the next animated one.
    m_phase->setReduceMotion(reduceMotion() || !animated);
    m_phase->animateTo(target, EaseOut{phaseChangeDuration});
    placeLayers();
    // Emitted last, so a slot already finds the new step and its guide in place.
    if (changed)
        emit stepChanged();
}

void DockOnboardingStage::skipTour()
{
    // The stage moves on only when the tour window reports the end.
    if (m_store && m_store->dismissOnboardingTour)
        m_store->dismissOnboardingTour();
}

void DockOnboardingStage::placeLayers()
{
    // The two opacities add up to 1: at phase 0.25 the tour row has 0.75 and the guide 0.25.
    const double phase = m_phase->value();
    m_tourWaiting->setGeometry(rect());
    showLayer(*m_tourWaiting, 1 - phase);
    if (m_guide) {
        m_guide->setGeometry(rect());
        showLayer(*m_guide, phase);
    }
}

void DockOnboardingStage::finish()
{
    if (!m_store)
        return;
    DockStore& store = *m_store;
    // The dock view fades the welcome out when these fall.
    store.setOnboardingExpanded(false);
    store.setOnboardingVisible(false);
    // A preview store still leaves the welcome, but nothing is written to the user defaults.
    if (!store.isPreview()) {
        // The store reads this key when it is created: write it where the
        // store reads.
        if (UserDefaults* defaults = m_defaults ? m_defaults : m_services.defaults)
            defaults->setValue(guidedOnboardingVersionKey, guidedOnboardingVersion);
    }
    // Only missing accessibility counts as running with limitations; a missing microphone or
    // screen recording grant does not. Without a monitor nothing is acknowledged.
    if (PermissionMonitor* monitor = m_services.permissions; monitor && !monitor->snapshot().accessibility)
        store.acknowledgeLimitedPermissions();
    emit finished();
}

void DockOnboardingStage::showFailure(OnboardingPermission permission, const QString& text)
{
    if (m_guide) {
        m_guide->showFailure(permission, text);
        return;
    }
    // There is one slot: a second failure before the guide exists replaces the first.
    m_pendingFailure = std::make_pair(permission, text);
}

} // namespace pierlane
