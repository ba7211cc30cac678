/*
 * Turns changes of the store's preview, the dock's visibility and Reduce Motion into a phase that
 * runs between 0 and 1, and tells the strip when the content to draw may differ. These changes go
 * through updatePreviewPresentation, which springs or jumps; edits behind the Default profile's
 * preview go through followDefaultPreview, which leaves the phase alone. iconMorph keeps its last
 * result with the inputs it came from and adds the current phase on the way out.
 */
#include "dock/view/DockPreviewPresenter.h"

#include "dock/model/RunningAppsService.h"
#include "dock/model/DockStore.h"
#include "dock/view/DockPreviewMorph.h"
#include "foundation/Animation.h"
#include "platform/SystemAppearance.h"

namespace pierlane {

// The store, the running applications service and the appearance are held by reference and must
// outlive the presenter. m_reduceMotion is initialised from m_appearance, which works because the
// class declares m_appearance first; keep that order.
DockPreviewPresenter::DockPreviewPresenter(DockStore& store, RunningAppsService& running,
                                           SystemAppearance* appearance, QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_running(running)
    , m_appearance(appearance ? *appearance : store.appearance())
    , m_phase(new Animator(0, this))
    , m_defaultPreview(store.defaultPreviewConfiguration())
    , m_reduceMotion(m_appearance.reduceMotion())
{
    connect(m_phase, &Animator::valueChanged, this, &DockPreviewPresenter::nativePreviewPhaseChanged);
    connect(&store, &DockStore::nativeDockPreviewChanged, this, [this] { updatePreviewPresentation(false); });
    connect(&store, &DockStore::dockVisibleChanged, this, [this] {
        // A hidden strip settles at once; showing it changes nothing.
        if (!m_store.dockVisible())
            settle();
    });
    connect(&m_appearance, &SystemAppearance::settingsChanged, this, [this](const AppearanceSettings& settings) {
        // The signal covers the appearance settings as a whole, so a change that leaves Reduce
        // Motion as it was must not cut a running fade short.
        if (settings.reduceMotion == m_reduceMotion)
            return;
        m_reduceMotion = settings.reduceMotion;
        settle();
    });
    // The Default profile's preview follows every edit of the profiles, the
    // live configuration and the panel's look.
    connect(&store, &DockStore::configurationChanged, this, &DockPreviewPresenter::followDefaultPreview);
    connect(&store, &DockStore::presetsChanged, this, &DockPreviewPresenter::followDefaultPreview);
    connect(&store, &DockStore::activePresetIDChanged, this, &DockPreviewPresenter::followDefaultPreview);
    // With no preview on, this puts the phase at 0 and sends no notice; with one on, it retains
    // the preview and jumps to 1.
    settle();
}

DockPreviewPresenter::~DockPreviewPresenter() = default;

double DockPreviewPresenter::nativePreviewPhase() const { return m_phase->value(); }

bool DockPreviewPresenter::previewActive() const { return m_store.nativeDockPreview().has_value(); }

DockConfiguration DockPreviewPresenter::previewContent() const
{
    return DockPreviewMorph::previewContent(previewActive(), m_store.defaultPreviewConfiguration(),
                                            m_store.nativeDockPreview(), m_retainedPreview,
                                            m_store.panelConfiguration());
}

std::optional<DockIconMorphContext> DockPreviewPresenter::iconMorph(const DockComposition& composition,
                                                                    double height) const
{
    // The phase is left out of the key because it changes on each animation frame while the
    // rectangles do not depend on it. The snapshot stands in for the rightApps callback, which
    // cannot be compared.
    MorphInputs key{composition,
                    height,
                    m_store.panelConfiguration(),
                    previewContent(),
                    m_store.layoutContext(),
                    m_running.snapshot(),
                    m_appearance.reduceMotion()};
    if (!m_morphInputs || !(*m_morphInputs == key)) {
        DockPreviewMorph::Inputs inputs;
        inputs.panelConfiguration = key.panelConfiguration;
        inputs.previewContent = key.previewContent;
        inputs.layoutContext = key.layoutContext;
        inputs.rightApps = [this](const DockConfiguration& configuration) {
            return m_running.rightApps(configuration);
        };
        inputs.reduceMotion = key.reduceMotion;
        // An empty result is kept as well: m_morphInputs tells whether the cache is filled, so a
        // scrolling preview is not laid out again on each call.
        m_morph = DockPreviewMorph::iconMorph(composition, height, inputs);
        m_morphInputs = std::move(key);
    }
    std::optional<DockIconMorphContext> result = m_morph;
    // The phase goes into the copy only; the cached context keeps the default phase of the inputs.
    if (result)
        result->phase = nativePreviewPhase();
    return result;
}

void DockPreviewPresenter::updatePreviewPresentation(bool immediately)
{
    // A cleared preview leaves the retained one for the fade-out.
    bool changed = false;
    if (const std::optional<DockConfiguration>& preview = m_store.nativeDockPreview()) {
        changed = m_retainedPreview != preview;
        m_retainedPreview = preview;
    }
    const bool active = previewActive();
    // Going on, off and on again with the same preview gives three notices: first the retained
    // preview and the flag change, then the flag alone, then the flag alone again, as the retained
    // preview still matches. A repeated settle in between gives none.
    changed = changed || active != m_announcedActive;
    m_announcedActive = active;
    const double target = active ? 1 : 0;
    if (immediately || m_appearance.reduceMotion() || !m_store.dockVisible())
        m_phase->jumpTo(target);
    else
        m_phase->animateTo(target, Spring{springResponse, springDampingFraction});
    // Each notice lays the strip out again, and a settle that moves nothing
    // (the dock shown, hidden or appearing) comes several times before the
    // dock is first on screen: tell the strip only what changed. A moving
    // phase tells it through its own signal.
    if (changed)
        emit previewChanged();
}

void DockPreviewPresenter::settle() { updatePreviewPresentation(true); }

void DockPreviewPresenter::followDefaultPreview()
{
    // One edit may arrive through more than one of the three connected signals; comparing with the
    // last value seen reduces that to one notice.
    std::optional<DockConfiguration> next = m_store.defaultPreviewConfiguration();
    if (next == m_defaultPreview)
        return;
    // Stored before the refresh and the notice, so a call that comes back here from either of them
    // finds nothing new and returns.
    m_defaultPreview = std::move(next);
    if (previewActive())
        m_store.refreshNativeDockPreview();
    emit previewChanged();
}

} // namespace pierlane
