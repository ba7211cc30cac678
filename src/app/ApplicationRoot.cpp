#include "app/ApplicationRoot.h"

#include "agents/AgentBotAvatarCache.h"
#include "clipboard/ClipboardManagerCache.h"
#include "clipboard/ClipboardManagerService.h"
#include "clipboard/ClipboardManagerThumbnailDecoder.h"
#include "dock/model/NotchPreferences.h"
#include "dock/visibility/SystemDockManager.h"
#include "dock/visibility/SystemDockRuntime.h"
#include "platform/AppNotifications.h"
#include "platform/Pasteboard.h"
#include "platform/SessionState.h"
#include "platform/SystemAppearance.h"
#include "platform/UserDefaults.h"
#include "platform/linux/X11Pasteboard.h"
#include "support/UpdateService.h"
#include "widgets/personal/QuickNoteStore.h"
#include "widgets/OverlayPrivacyController.h"

#include <QGuiApplication>
#include <QtGlobal>

namespace pierlane {

ApplicationRoot::Backends::Backends() = default;
ApplicationRoot::Backends::~Backends() = default;
ApplicationRoot::Backends::Backends(Backends&&) noexcept = default;
ApplicationRoot::Backends& ApplicationRoot::Backends::operator=(Backends&&) noexcept = default;

ApplicationRoot::Backends ApplicationRoot::sessionBackends()
{
    Backends backends;
    backends.delegate = AppDelegateEnvironment::standard();
    // Dark or light and the accessibility settings come from the session's
    // settings portal for as long as the application runs.
    backends.appearance = makeSessionAppearance();
    backends.systemDockOperations = std::make_unique<SystemDockRuntime>();

    // The clipboard history watches this session's CLIPBOARD (none off the X
    // display), keeps its list in the data folder and pauses with the login
    // session and presentation mode.
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        backends.clipboardPasteboard = std::make_unique<X11Pasteboard>();
    backends.clipboardSession = makeLoginSessionState();
    ClipboardManagerServiceEnvironment clipboard;
    clipboard.defaults = &UserDefaults::standard();
    if (const std::optional<QString> folder = ClipboardManagerCache::standardDirectory())
        clipboard.cache = std::make_shared<ClipboardManagerCache>(*folder);
    clipboard.pasteboard = backends.clipboardPasteboard.get();
    clipboard.presentationMode = [] { return OverlayPrivacyController::shared().presentationMode(); };
    clipboard.sessionGuard = [session = backends.clipboardSession.get()](ClipboardManagerSessionGuard::Changed changed) {
        return std::make_unique<ClipboardManagerSessionGuard>(
            *session, ClipboardManagerSessionGuard::PresentationMode::of(OverlayPrivacyController::shared()),
            std::move(changed));
    };
    backends.clipboard = std::make_unique<ClipboardManagerService>(std::move(clipboard));
    return backends;
}

ApplicationRoot::ApplicationRoot(Backends backends)
    : m_notifications(std::make_unique<AppNotifications>())
    , m_appearance(backends.appearance ? std::move(backends.appearance) : std::make_unique<MemorySystemAppearance>())
    , m_clipboardPasteboard(std::move(backends.clipboardPasteboard))
    , m_clipboardSession(std::move(backends.clipboardSession))
    , m_clipboard(backends.clipboard ? std::move(backends.clipboard) : std::make_unique<ClipboardManagerService>())
    , m_thumbnailDecoder(std::make_unique<ClipboardManagerThumbnailDecoder>())
    , m_agentAvatars(std::make_unique<AgentBotAvatarCache>())
    , m_updates(std::make_unique<UpdateService>())
    , m_environment(std::move(backends.delegate))
{
    Q_ASSERT(backends.systemDockOperations);
    m_systemDock = std::make_unique<SystemDockManager>(std::move(backends.systemDockOperations));
    SystemAppearance::setShared(m_appearance.get());
    m_environment.notifications = m_notifications.get();
    m_environment.systemDock = m_systemDock.get();
    m_environment.clipboard = m_clipboard.get();
    m_environment.agentAvatars = m_agentAvatars.get();
    m_environment.updates = m_updates.get();
    // Over the defaults the delegate reads (the standard ones when it is
    // handed none).
    m_notchPreferences = std::make_unique<NotchPreferences>(m_environment.defaults ? m_environment.defaults
                                                                                   : &UserDefaults::standard());
    m_environment.notchPreferences = m_notchPreferences.get();
    m_quickNotes = std::make_unique<QuickNoteStore>(m_environment.defaults, QuickNoteStore::defaultKey, true);
    m_environment.quickNotes = m_quickNotes.get();
}

ApplicationRoot::~ApplicationRoot()
{
    m_delegate.reset();
    SystemAppearance::setShared(nullptr);
}

AppDelegate& ApplicationRoot::buildDelegate(QObject* parent)
{
    Q_ASSERT(!m_delegate);
    m_delegate = std::make_unique<AppDelegate>(m_environment, parent);
    return *m_delegate;
}

void ApplicationRoot::destroyDelegate()
{
    m_delegate.reset();
}

} // namespace pierlane
