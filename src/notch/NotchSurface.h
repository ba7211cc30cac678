#pragma once

// The drawn notch: the outline growing out of the top centre, its side
// content at rest, the tab bar and the tab content when open. Every frame is
// drawn from the presentation state; the surface keeps no state of its own
// beyond two short fades (the header feedback and the tab bar's hover fade).
// The tab bar and the tab content are reconfigured only when their own
// inputs change, never on a frame that moves only the size or the progress.
// Everything outside the outline is neither drawn nor clickable.

#include "widgets/WidgetServices.h"
#include "dock/model/NotchActivity.h"

#include <QGraphicsEffect>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <functional>

class QVariantAnimation;

namespace pierlane {

class AgentActivityCompactView;
class DockStore;
class NotchCompactContent;
class NotchAlbumTint;
class NotchContentView;
class NotchGlassBackdrop;
class NotchNavigation;
class OverlayPrivacyController;
class RecorderServices;
class ClipboardManagerService;
class NotchPreferences;
class NotchPresentation;
class ScriptModelStore;
class SystemAppearance;
class TeleprompterModel;

// What the header shows, first match wins.
enum class NotchHeaderChoice { dropInvitation, audioFeedback, copiedFeedback, restingLayer };
// What stands beside the cutout at rest.
enum class NotchSideContentChoice { agents, shelfSummary, compact };

// The inputs that rebuild the tab bar; equal inputs keep the one shown.
struct NotchStableNavigation {
    const DockStore* store = nullptr;
    const NotchPreferences* preferences = nullptr;
    const NotchPresentation* presentation = nullptr;
    NotchActivity activity = NotchActivity::home;
    double width = 0;
    double cutoutWidth = 0;
    friend bool operator==(const NotchStableNavigation&, const NotchStableNavigation&) = default;
};

// The inputs that rebuild the tab content.
struct NotchStableContent {
    const DockStore* store = nullptr;
    const NotchPreferences* preferences = nullptr;
    const NotchPresentation* presentation = nullptr;
    NotchActivity activity = NotchActivity::home;
    friend bool operator==(const NotchStableContent&, const NotchStableContent&) = default;
};

class NotchSurface : public QWidget {
    Q_OBJECT

public:
    // `expand` opens the panel on the tab the controller picks;
    // `expandAgents` (may be empty: then `expand`) opens it from the compact
    // agent view; `collapse` closes it. `privacy` is the registry whose
    // presentation mode the surface and its tab row follow; `recorder` is the
    // recording the compact view, the tab row and the tabs show; `clipboard`
    // the history the clipboard tab shows; `services` the other areas'
    // services (the album tint and the compact player take what plays from
    // these, as the surface is made).
    NotchSurface(DockStore& store, RecorderServices& recorder, ClipboardManagerService& clipboard, NotchPresentation& presentation, NotchPreferences& preferences,
                 OverlayPrivacyController& privacy, std::function<void()> expand, std::function<void()> expandAgents,
                 std::function<void()> collapse, QWidget* parent = nullptr, WidgetServices services = {});
    ~NotchSurface() override;

    DockStore& store() const { return m_store; }
    RecorderServices& recorder() const { return m_recorder; }
    ClipboardManagerService& clipboard() const { return m_clipboard; }
    OverlayPrivacyController& privacy() const { return m_privacy; }
    NotchPresentation& presentation() const { return m_presentation; }
    NotchPreferences& preferences() const { return m_preferences; }

    // ---- Pure rules ----
    static double ease(double t);
    // The header cross-fade, complete at half the opening.
    static double headerReveal(double progress);
    // The content reveal, starting after 12 % of the opening.
    static double contentReveal(double progress);
    static NotchHeaderChoice headerChoice(const NotchPresentation& presentation);
    static NotchSideContentChoice sideContentChoice(bool recordingBusy, NotchActivity activity,
                                                    bool activeAgentSessions, bool showsShelfIndicator);

    // ---- Environment ----
    // The source of reduce motion and reduce transparency (default: the
    // services' appearance; none: both off).
    void setAppearance(SystemAppearance* appearance);
    bool reduceMotion() const;
    bool reduceTransparency() const;
    // Whether translucent pixels reach the screen; off draws the backing
    // opaque.
    void setTranslucencyAvailable(bool available);
    // Whether the store's agent activity has active sessions (by default
    // its snapshot's active list); none answers false.
    void setActiveAgentSessions(std::function<bool()> provider);
    // The script reader and the voice model store the script tab shows,
    // handed by the controller before the content first mounts; none: the
    // script tab has no reader.
    void setScriptReader(TeleprompterModel* reader, ScriptModelStore* models);
    // The other areas' services the tabs and the compact views show, handed
    // by the controller before the content first mounts; an absent one:
    // the view that needs it shows its stand-in.
    // The agent chips follow the services' agent activity from then on, and
    // a handed appearance becomes the surface's.
    void setServices(const WidgetServices& services);
    const WidgetServices& services() const { return m_services; }
    // Hands the keyboard to the notch's window while a tab's text field asks
    // for it; none: Qt activates the window.
    std::function<void(QWidget* window)> takeKeyboard;
    // Turns presentation mode on (the script tab's privacy panel).
    std::function<void()> hideOverlays;
    // Called with each tab bar the surface makes (and at once with the one it
    // has): the shell attaches the quick-actions palette, which lives above
    // the notch, through it.
    void setNavigationMade(std::function<void(NotchNavigation& navigation)> made);

    // ---- What is shown now ----
    // The rectangle the outline is drawn in (widget coordinates).
    QRectF surfaceRect() const;
    // Whether the outline contains `point` (widget coordinates): the points
    // the surface draws and takes clicks at.
    bool acceptsPoint(const QPointF& point) const;
    NotchHeaderChoice shownHeader() const { return m_header; }
    NotchSideContentChoice shownSideContent() const { return m_side; }
    NotchGlassBackdrop* backdrop() const { return m_backdrop; }
    // The album colours' faint wash over the backdrop.
    NotchAlbumTint* albumTint() const { return m_albumTint; }
    NotchCompactContent* compactContent() const { return m_compact; }
    // The agent chips shown at rest on the usage tab.
    AgentActivityCompactView* agentsView() const { return m_agentsSlot; }
    QWidget* sideContentView() const;
    NotchNavigation* navigation() const { return m_navigation; }
    NotchContentView* contentView() const { return m_content; }
    QWidget* feedbackView() const { return m_feedback; }
    // How far above its place the drop invitation's symbol is drawn now
    // (4 points when a drag arrives, easing to 0).
    double dropInvitationOffset() const;
    // The opacity and scale the tab bar, side content and content are drawn
    // at, and the content's vertical offset from its place.
    double navigationOpacity() const;
    double sideContentOpacity() const;
    double contentOpacity() const;
    double contentScale() const;
    double contentOffset() const { return m_contentOffset; }
    double feedbackPresence() const { return m_feedbackPresence; }
    // How often the tab bar and the tab content were built or reconfigured.
    int navigationBuilds() const { return m_navigationBuilds; }
    int contentBuilds() const { return m_contentBuilds; }

    // Draws the state now; called on every change of the observed objects.
    void sync();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void syncHeaderTransitions(NotchHeaderChoice header, bool reduceMotion);
    void syncNavigation(double progress, double e1, bool reduceMotion);
    void syncContent(double progress, bool reduceMotion);
    void layoutChildren(double progress);
    // Builds the agent chips over the services' agent activity, in place of
    // any earlier ones.
    void mountAgentsSlot();
    void applyFeedbackLook();
    void animateTo(QVariantAnimation* animation, double& value, double target, bool animate);
    double navigationHoverTarget() const;

    DockStore& m_store;
    RecorderServices& m_recorder;
    ClipboardManagerService& m_clipboard;
    NotchPresentation& m_presentation;
    NotchPreferences& m_preferences;
    OverlayPrivacyController& m_privacy;
    std::function<void()> m_expand;
    std::function<void()> m_expandAgents;
    std::function<void()> m_collapse;
    std::function<void(NotchNavigation&)> m_navigationMade;
    QPointer<SystemAppearance> m_appearance;
    std::function<bool()> m_activeAgentSessions;
    TeleprompterModel* m_scriptReader = nullptr;
    ScriptModelStore* m_scriptModels = nullptr;
    WidgetServices m_services;
    // The agent chips' subscription to their activity's snapshots.
    QMetaObject::Connection m_agentSnapshots;

    NotchGlassBackdrop* m_backdrop = nullptr;
    NotchAlbumTint* m_albumTint = nullptr;
    NotchCompactContent* m_compact = nullptr;
    QWidget* m_shelfSummary = nullptr;
    AgentActivityCompactView* m_agentsSlot = nullptr;
    QWidget* m_feedback = nullptr;
    NotchNavigation* m_navigation = nullptr;
    NotchContentView* m_content = nullptr;
    NotchStableNavigation m_navigationKey;
    NotchStableContent m_contentKey;
    int m_navigationBuilds = 0;
    int m_contentBuilds = 0;

    NotchHeaderChoice m_header = NotchHeaderChoice::restingLayer;
    NotchHeaderChoice m_feedbackShown = NotchHeaderChoice::restingLayer;
    NotchSideContentChoice m_side = NotchSideContentChoice::compact;
    double m_feedbackPresence = 0;
    double m_navigationHover = 1;
    double m_contentOffset = 0;
    QVariantAnimation* m_feedbackAnimation = nullptr;
    QVariantAnimation* m_hoverAnimation = nullptr;
    bool m_syncing = false;
};

} // namespace pierlane
