#pragma once

// The strip's side of the system-Dock preview: the morph phase between the
// live strip (0) and the preview (1), the last preview kept while it fades
// out, and the presentation update that moves the phase whenever the store's
// preview starts or ends. It follows the store, the system's Reduce Motion
// setting and the dock's visibility by itself; the strip reads its values to
// draw both layers and hands its icon morph context to the application rails.

#include "dock/model/RunningDockApp.h"
#include "dock/model/DockComposition.h"
#include "dock/model/DockConfiguration.h"
#include "dock/apps/DockIconMorph.h"
#include "dock/model/DockLayout.h"

#include <QObject>

#include <optional>

namespace pierlane {

class Animator;
class DockStore;
class RunningAppsService;
class SystemAppearance;

class DockPreviewPresenter : public QObject {
    Q_OBJECT
    Q_PROPERTY(double nativePreviewPhase READ nativePreviewPhase NOTIFY nativePreviewPhaseChanged)
    Q_PROPERTY(bool previewActive READ previewActive NOTIFY previewChanged)

public:
    // The spring that carries the phase: response 0.38 s, critically damped.
    static constexpr double springResponse = 0.38;
    static constexpr double springDampingFraction = 1.0;

    // `appearance` absent: the store's. Starts settled: a preview already on
    // is retained and shown at once.
    DockPreviewPresenter(DockStore& store, RunningAppsService& running, SystemAppearance* appearance = nullptr,
                         QObject* parent = nullptr);
    ~DockPreviewPresenter() override;

    // 0 = the live strip, 1 = the preview fully shown; animated in between.
    double nativePreviewPhase() const;
    // The last preview the store held; outlives the peek, replaced by the
    // next one, never cleared.
    const std::optional<DockConfiguration>& retainedPreview() const { return m_retainedPreview; }
    // The store holds a preview.
    bool previewActive() const;
    // What the preview strip draws now.
    DockConfiguration previewContent() const;
    // The icon rectangles of both layouts for the live strip laid out as
    // `composition` at strip height `height`, with the current phase; nothing
    // under Reduce Motion or when the preview would scroll.
    std::optional<DockIconMorphContext> iconMorph(const DockComposition& composition, double height) const;

    // Retains the store's preview and moves the phase to 1 while a preview
    // is on, else to 0: with the spring, or at once when `immediately` is
    // true, Reduce Motion is on or the dock is hidden.
    void updatePreviewPresentation(bool immediately);
    // The same, always at once (the strip appearing, Reduce Motion changing,
    // the dock hiding).
    void settle();

signals:
    void nativePreviewPhaseChanged(double phase);
    // previewActive, retainedPreview or previewContent may have changed.
    void previewChanged();

private:
    void followDefaultPreview();

    // What the last icon morph was made from: the strip lays itself out on
    // every frame of its animations, and the rectangles change only with these.
    struct MorphInputs {
        DockComposition composition;
        double height = 0;
        DockConfiguration panelConfiguration;
        DockConfiguration previewContent;
        DockLayoutContext layoutContext;
        RunningAppsSnapshot snapshot;
        bool reduceMotion = false;
        friend bool operator==(const MorphInputs&, const MorphInputs&) = default;
    };
    mutable std::optional<MorphInputs> m_morphInputs;
    mutable std::optional<DockIconMorphContext> m_morph;

    DockStore& m_store;
    RunningAppsService& m_running;
    SystemAppearance& m_appearance;
    Animator* m_phase = nullptr;
    std::optional<DockConfiguration> m_retainedPreview;
    std::optional<DockConfiguration> m_defaultPreview;
    bool m_reduceMotion = false;
    // Whether the strip was last told a preview is on.
    bool m_announcedActive = false;
};

} // namespace pierlane
