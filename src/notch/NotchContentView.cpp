/*
 * Hosts the one tab of the open notch that matches the current activity and tells the store which
 * services that tab needs. A change of activity deletes the old tab, builds the new one and then
 * updates the demand; a change of the live state keeps the tab and passes the new value on.
 * buildTab() handles music, clipboard and files itself, asks buildOwnTab() for the others, then
 * tries the script reader and ends at a placeholder label. Tabs reach back through the select and
 * collapse callbacks, which may be empty and are tested here before each call. The store's agenda
 * and usage flags are shared state, raised and lowered by syncDemand() and lowered at the latest
 * by the destructor.
 */
#include "notch/NotchContentView.h"

#include "clipboard/notch/NotchCollectionStrip.h"
#include "clipboard/notch/NotchClipboardContent.h"
#include "dock/model/DeskTools.h"
#include "dock/model/DockStore.h"
#include "dock/model/NotchPreferences.h"
#include "tools/script/TeleprompterModel.h"
#include "notch/NotchMusicContent.h"
#include "notch/NotchNavigation.h"
#include "notch/tabs/NotchStyle.h"
#include "notch/tabs/views/NotchAgendaContent.h"
#include "notch/tabs/views/NotchCameraContent.h"
#include "notch/tabs/views/NotchFilesContent.h"
#include "notch/tabs/views/NotchFileThumbnailView.h"
#include "notch/tabs/views/NotchFocusContent.h"
#include "notch/tabs/views/NotchHomeContent.h"
#include "notch/tabs/views/NotchRecordingContent.h"
#include "recorder/capture/RecorderServices.h"
#include "notch/tabs/views/NotchUsageContent.h"
#include "platform/AppNotifications.h"
#include "platform/SystemAppearance.h"
#include "tools/views/ScriptReadingControls.h"
#include "tools/views/TeleprompterReadingView.h"
#include "tools/voice/ScriptModelStore.h"

#include <QLabel>

namespace pierlane {

namespace {

QLabel* notchPlaceholderLabel(const QString& text, int pixelSize, QFont::Weight weight, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont font;
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, NotchStyle::secondary());
    label->setPalette(palette);
    // With a translucent background the label paints only its text over the notch.
    label->setAttribute(Qt::WA_TranslucentBackground);
    // A line of text takes no clicks: they reach the surface beneath.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

} // namespace

NotchContentView::NotchContentView(DockStore& store, RecorderServices& recorder, ClipboardManagerService& clipboard,
                                   NotchPreferences& preferences,
                                   NotchActivity activity, std::function<void(NotchActivity)> select,
                                   std::function<void()> collapse, bool live, TeleprompterModel* teleprompter,
                                   ScriptModelStore* scriptModels, WidgetServices services,
                                   QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_recorder(recorder)
    , m_clipboard(clipboard)
    , m_preferences(preferences)
    , m_activity(activity)
    , m_select(std::move(select))
    , m_collapse(std::move(collapse))
    , m_live(live)
    , m_teleprompter(teleprompter)
    , m_scriptModels(scriptModels)
    , m_services(services)
{
    setObjectName(QStringLiteral("PierLane.Notch.Content"));
    setAttribute(Qt::WA_TranslucentBackground);
    // The tab is built before the demand is announced, the same order setActivity() keeps.
    buildTab();
    syncDemand();
}

NotchContentView::~NotchContentView()
{
    // Whatever demand this view still has raised is withdrawn here, or the store would go on
    // counting a tab that no longer exists. syncServices() follows each change because setting the
    // flag and applying it are separate calls.
    if (m_store.notchAgendaVisible()) {
        m_store.setNotchAgendaVisible(false);
        m_store.syncServices();
    }
    if (m_store.notchUsageVisible()) {
        m_store.setNotchUsageVisible(false);
        m_store.syncServices();
    }
    // Reading stops with the view. A preview store leaves the teleprompter alone, as it does in
    // setActivity().
    if (m_teleprompter && !m_store.isPreview())
        m_teleprompter->pause();
}

void NotchContentView::setActivity(NotchActivity activity)
{
    // Selecting the tab already shown returns early; rebuilding it would throw away its widget and
    // pause the teleprompter.
    if (activity == m_activity)
        return;
    // buildTab() and syncDemand() both read m_activity, so it is set before either runs.
    m_activity = activity;
    buildTab();
    syncDemand();
    // The pause comes with every real change of tab, also one to the script, so reading does not
    // run on across a switch.
    if (m_teleprompter && !m_store.isPreview())
        m_teleprompter->pause();
}

void NotchContentView::setLive(bool live)
{
    if (live == m_live)
        return;
    // The member changes first because syncDemand() and musicEnvironment() read it rather than
    // take it as an argument.
    m_live = live;
    syncDemand();
    // At most one of these casts succeeds, since m_tab is a single widget of one class. Music gets
    // a whole new environment, the others just the flag. A new tab type that depends on the live
    // state needs its own branch here as well as the value when it is built.
    if (auto* music = qobject_cast<NotchMusicContent*>(m_tab.data()))
        music->setEnvironment(musicEnvironment());
    if (auto* clipboard = qobject_cast<NotchClipboardContent*>(m_tab.data()))
        clipboard->setLive(live);
    if (auto* files = qobject_cast<NotchFilesContent*>(m_tab.data()))
        files->setLive(live);
    if (auto* home = qobject_cast<NotchHomeContent*>(m_tab.data()))
        home->setLive(live);
    if (auto* focus = qobject_cast<NotchFocusContent*>(m_tab.data()))
        focus->setLive(live);
    if (auto* camera = qobject_cast<NotchCameraContent*>(m_tab.data()))
        camera->setLive(live);
    if (auto* agenda = qobject_cast<NotchAgendaContent*>(m_tab.data()))
        agenda->setLive(live);
}

WidgetEnvironment NotchContentView::musicEnvironment() const
{
    // The settings are read at the moment of the call, so the result is a snapshot: whoever holds
    // one must ask again after a change, as buildTab() arranges through settingsChanged. Dark
    // appearance is fixed and does not follow the system.
    WidgetEnvironment environment;
    environment.widgetLive = m_live;
    environment.darkAppearance = true;
    environment.reduceMotion = m_services.appearance->reduceMotion();
    environment.reduceTransparency = m_services.appearance->reduceTransparency();
    return environment;
}

void NotchContentView::detachMusic()
{
    // A notch that is not live or belongs to a preview store posts nothing.
    if (!m_live || m_store.isPreview())
        return;
    // The store travels along as a QObject pointer, so a receiver can tell which store the request
    // came from.
    m_services.notifications->post(NotificationName::detachMusic,
                                 QVariant::fromValue(static_cast<QObject*>(&m_store)));
}

QString NotchContentView::placeholderText(NotchActivity activity, bool previewStore)
{
    // Only a preview store gets the sample sentence; elsewhere the script falls through to the
    // "not available yet" text.
    if (activity == NotchActivity::script && previewStore)
        return QStringLiteral("Your script, beside the camera.");
    // buddy and routines show the home tab.
    const NotchActivity shown =
        activity == NotchActivity::buddy || activity == NotchActivity::routines ? NotchActivity::home : activity;
    return NotchNavigation::displayTitle(shown) + QStringLiteral(" is not available yet");
}

void NotchContentView::presentationModeChanged(bool on)
{
    // The other tabs are not told; with another tab showing, the call does nothing.
    if (auto* camera = qobject_cast<NotchCameraContent*>(m_tab.data()))
        camera->presentationModeChanged(on);
}

void NotchContentView::showLyrics()
{
    // The notch collapses only if the store reports that it presented the music; otherwise it
    // stays open.
    if (m_store.presentMusicFromNotch() && m_collapse)
        m_collapse();
}

void NotchContentView::buildTab()
{
    // The old tab goes before the new one is made, so two tabs never exist side by side as
    // children. Each branch below then does the same three things: store the widget in m_tab, fit
    // it into the insets and show it. The explicit show() is needed because a child added to a
    // parent that is already visible stays hidden until shown.
    delete m_tab;
    if (m_activity == NotchActivity::music) {
        // The music tab of the session's now-playing service.
        auto* music = new NotchMusicContent(
            m_services.nowPlaying, m_store.isPreview(), std::nullopt, QImage(), [this] { showLyrics(); },
            [this] { detachMusic(); }, this);
        music->setEnvironment(musicEnvironment());
        // Reduce Motion and Reduce Transparency are followed while it shows.
        connect(m_services.appearance, &SystemAppearance::settingsChanged, music,
                [this, music] { music->setEnvironment(musicEnvironment()); });
        m_tab = music;
        m_tab->setGeometry(rect().adjusted(insetLeft, insetTop, -insetRight, -insetBottom));
        m_tab->show();
        return;
    }
    if (m_activity == NotchActivity::clipboard) {
        m_tab = buildClipboard();
        m_tab->setGeometry(rect().adjusted(insetLeft, insetTop, -insetRight, -insetBottom));
        m_tab->show();
        return;
    }
    if (m_activity == NotchActivity::files) {
        // The shelf; its strip switches tabs through the router.
        auto* files = new NotchFilesContent(
            &m_store,
            [this](NotchActivity activity) {
                // The callback is tested at the click, not when the tab is built, so a notch
                // without a router simply ignores the strip.
                if (m_select)
                    m_select(activity);
            },
            this, NotchShelfConversion{m_services.conversion, m_services.documentExport},
            NotchFilesSession{m_services.appearance, m_services.fileReveal, m_services.deskTools});
        files->setLive(m_live);
        // The strip's buttons follow Increase Contrast as the shelf's do.
        files->strip()->setAppearance(m_services.appearance);
        m_tab = files;
        m_tab->setGeometry(rect().adjusted(insetLeft, insetTop, -insetRight, -insetBottom));
        m_tab->show();
        return;
    }
    // A null result means that the activity has no tab of its own or that its service is missing;
    // both go on to the branches below.
    if (QWidget* tab = buildOwnTab()) {
        m_tab = tab;
        m_tab->setGeometry(rect().adjusted(insetLeft, insetTop, -insetRight, -insetBottom));
        m_tab->show();
        return;
    }
    // buildScript() dereferences the teleprompter, so this condition is its precondition. A
    // preview store or a missing model gets a label instead.
    if (m_activity == NotchActivity::script && !m_store.isPreview() && m_teleprompter) {
        m_tab = buildScript();
        m_tab->setGeometry(rect().adjusted(insetLeft, insetTop, -insetRight, -insetBottom));
        m_tab->show();
        return;
    }
    // The sample sentence of a preview is set at 20 pixels, ordinary placeholders at 13.
    const bool previewScript = m_activity == NotchActivity::script && m_store.isPreview();
    QLabel* label = previewScript
                        ? notchPlaceholderLabel(placeholderText(m_activity, true), 20, QFont::Medium, this)
                        : notchPlaceholderLabel(placeholderText(m_activity, m_store.isPreview()), 13, QFont::Medium, this);
    label->setObjectName(QStringLiteral("PierLane.Notch.Tab.") + NotchNavigation::displayTitle(m_activity));
    m_tab = label;
    m_tab->setGeometry(rect().adjusted(insetLeft, insetTop, -insetRight, -insetBottom));
    m_tab->show();
}

QWidget* NotchContentView::buildOwnTab()
{
    // The widget returned has this view as parent but no geometry yet; buildTab() places and shows
    // it. Cases whose service may be absent test it before dereferencing and return null, which
    // ends in a placeholder.
    const bool preview = m_store.isPreview();
    SystemAppearance& appearance = *m_services.appearance;
    switch (m_activity) {
    case NotchActivity::agenda: {
        NotchAgendaContent::Environment environment;
        environment.workspace = m_services.workspace;
        environment.defaultApplications = m_services.defaultApplications;
        // Assigned only when the store has a handler, so an empty one does not replace what the
        // environment starts with.
        if (m_store.openURL)
            environment.openURL = m_store.openURL;
        if (!m_services.calendar)
            return nullptr;
        auto* agenda = new NotchAgendaContent(*m_services.calendar, preview, appearance, std::move(environment), this);
        agenda->setLive(m_live);
        return agenda;
    }
    case NotchActivity::camera:
        return new NotchCameraContent(m_store, appearance, *m_services.notifications, *m_services.permissionHandoff,
                                      m_recorder, preview, m_live, nullptr, this);
    case NotchActivity::usage:
        if (!m_services.tokenUsage)
            return nullptr;
        return new NotchUsageContent(*m_services.tokenUsage, m_store.showConnections, m_services.agentActivity,
                                     appearance, *m_services.fileReveal, this);
    // Three activities share the home tab; placeholderText() maps them in the same way, and the
    // two should stay in step.
    case NotchActivity::home:
    case NotchActivity::buddy:
    case NotchActivity::routines:
        return new NotchHomeContent(m_store, appearance, m_services.calendar, m_select, m_live, this,
                                    m_services.nowPlaying);
    case NotchActivity::recording:
        return new NotchRecordingContent(appearance, m_services.permissions, m_services.deskTools, m_recorder, preview,
                                         this);
    case NotchActivity::focus:
        if (!m_services.focus)
            return nullptr;
        return new NotchFocusContent(*m_services.focus, appearance, m_live, false, this);
    // Music, clipboard and files were handled before this call; the script is left to buildTab(),
    // which has further conditions for it.
    default: return nullptr;
    }
}

QWidget* NotchContentView::buildScript()
{
    ScriptModelStore* models = m_scriptModels;
    if (!models) {
        // The fallback store is made on first need and kept in a member, so later visits to the
        // script tab reuse it and it outlives the reading view that refers to it.
        if (!m_ownScriptModels)
            m_ownScriptModels = std::make_unique<ScriptModelStore>(*m_services.defaults);
        models = m_ownScriptModels.get();
    }
    TeleprompterReadingView::Actions actions;
    actions.showWindow = [this](bool voiceModels) {
        // The tools are looked up when the action runs and may be absent; the action then does
        // nothing.
        if (DeskTools* tools = DeskToolsAccess::of(m_services.deskTools))
            tools->showTeleprompter(voiceModels);
    };
    actions.pasteAndRead = [this] {
        if (DeskTools* tools = DeskToolsAccess::of(m_services.deskTools))
            tools->pasteScript();
    };
    actions.makePrivacyView = [this](QWidget* parent) -> QWidget* {
        return new ScriptPrivacyView(m_recorder.options(), m_recorder.session(), *m_services.appearance,
                                     [this] {
                                         // hideOverlays is read through this view at call time, so
                                         // a handler set after the tab was built still takes
                                         // effect.
                                         if (hideOverlays)
                                             hideOverlays();
                                     },
                                     parent);
    };
    return new TeleprompterReadingView(*m_teleprompter, *models, *m_services.appearance, std::move(actions), this);
}

QWidget* NotchContentView::buildClipboard()
{
    NotchClipboardContentEnvironment environment;
    environment.decoder = m_store.clipboardThumbnails;
    environment.appearance = m_services.appearance;
    // File clips show the shelf's decoded previews.
    if (m_store.fileThumbnails)
        environment.fileThumbnail = NotchFileThumbnailView::maker(m_store.fileThumbnails, !m_store.isPreview());
    environment.focusGate.presentationMode = m_store.presentationMode;
    // The notch never takes the keyboard by itself: the search field asks
    // its host for it, and the host gives it back when the notch collapses.
    environment.focusGate.activate = [this](QWidget* window) {
        // Without a host handler the window is activated directly, so the search field can still
        // receive typing.
        if (takeKeyboard)
            takeKeyboard(window);
        else
            window->activateWindow();
    };
    auto* clipboard = new NotchClipboardContent(
        m_clipboard, m_store.isPreview(),
        [this](const QString& tab) {
            // The strip names its target by raw value; a name that matches no activity gives no
            // value and the click is ignored.
            if (const std::optional<NotchActivity> activity = fromRawValue<NotchActivity>(tab); activity && m_select)
                m_select(*activity);
        },
        [this] {
            if (m_collapse)
                m_collapse();
        },
        [this] {
            // The notch makes way for the history window.
            if (m_collapse)
                m_collapse();
            if (DeskTools* tools = DeskToolsAccess::of(m_services.deskTools))
                tools->showClipboardHistory();
        },
        std::move(environment), this);
    clipboard->setLive(m_live);
    return clipboard;
}

void NotchContentView::syncDemand()
{
    // The chosen widgets are read afresh on each call and normalized before the search, because
    // the home tab needs calendar data only when the agenda is among them.
    const QList<NotchActivity> chosen = NotchPreferences::normalizedWidgets(m_preferences.widgets());
    // A live home tab with the agenda chosen wants the calendar, one without it does not, and when
    // the notch is not live the answer is false for every tab.
    const bool calendar = m_live
                          && (m_activity == NotchActivity::agenda
                              || (m_activity == NotchActivity::home && chosen.contains(NotchActivity::agenda)));
    // The store is touched only on a difference, so repeated calls with the same outcome do not
    // restart the service sync.
    if (m_store.notchAgendaVisible() != calendar) {
        m_store.setNotchAgendaVisible(calendar);
        m_store.syncServices();
    }
    const bool usage = m_live && m_activity == NotchActivity::usage;
    if (m_store.notchUsageVisible() != usage) {
        m_store.setNotchUsageVisible(usage);
        m_store.syncServices();
    }
}

void NotchContentView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // No layout manages the tab, so the same insets as in buildTab() are applied again at each new
    // size. The check covers a resize that arrives while there is no tab.
    if (m_tab)
        m_tab->setGeometry(rect().adjusted(insetLeft, insetTop, -insetRight, -insetBottom));
}

} // namespace pierlane
