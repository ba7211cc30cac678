#pragma once

// The application's composition root: built once by the shell's start-up, it
// owns the platform backends the session uses and the process-wide services,
// and hands each to what needs it through constructors. Nothing else in the
// program keeps a process-wide instance of a service or a backend. Tests
// build the same object over in-memory backends.
//
// It outlives everything it hands out: the delegate it builds is the first
// thing it destroys, so the delegate's ordered shutdown still runs while
// every service is alive.

#include "app/AppDelegate.h"

#include <memory>

namespace pierlane {

class AgentBotAvatarCache;
class AppNotifications;
class ClipboardManagerService;
class ClipboardManagerThumbnailDecoder;
class NotchPreferences;
class Pasteboard;
class QuickNoteStore;
class SessionState;
class SystemAppearance;
class SystemDockManager;
class SystemDockOperations;
class UpdateService;

class ApplicationRoot {
public:
    // What the root is built over.
    struct Backends {
        // Made and destroyed where the owned types are complete.
        Backends();
        ~Backends();
        Backends(Backends&&) noexcept;
        Backends& operator=(Backends&&) noexcept;

        // The backends the delegate takes; the services below are filled in
        // by the root.
        AppDelegateEnvironment delegate;
        // Dark or light and the accessibility settings; absent: an in-memory
        // source with every setting off.
        std::unique_ptr<SystemAppearance> appearance;
        // What hides and restores the system Dock. Required.
        std::unique_ptr<SystemDockOperations> systemDockOperations;
        // The clipboard history with the pasteboard it watches and the login
        // session it pauses with (both outlive it); absent: an inert history
        // (off, nothing saved, no pasteboard to watch).
        std::unique_ptr<Pasteboard> clipboardPasteboard;
        std::unique_ptr<SessionState> clipboardSession;
        std::unique_ptr<ClipboardManagerService> clipboard;
    };

    // The session's real backends and services, for the normal launch. Call
    // with the application object made.
    static Backends sessionBackends();

    explicit ApplicationRoot(Backends backends);
    ~ApplicationRoot();
    ApplicationRoot(const ApplicationRoot&) = delete;
    ApplicationRoot& operator=(const ApplicationRoot&) = delete;

    AppNotifications& notifications() const { return *m_notifications; }
    SystemAppearance& appearance() const { return *m_appearance; }
    SystemDockManager& systemDock() const { return *m_systemDock; }
    ClipboardManagerService& clipboard() const { return *m_clipboard; }
    ClipboardManagerThumbnailDecoder& thumbnailDecoder() const { return *m_thumbnailDecoder; }
    AgentBotAvatarCache& agentAvatars() const { return *m_agentAvatars; }
    UpdateService& updates() const { return *m_updates; }
    NotchPreferences& notchPreferences() const { return *m_notchPreferences; }
    QuickNoteStore& quickNotes() const { return *m_quickNotes; }

    // The backends and services the delegate is built over.
    AppDelegateEnvironment& delegateEnvironment() { return m_environment; }

    // Builds the delegate over the root's backends and services (once).
    AppDelegate& buildDelegate(QObject* parent = nullptr);
    AppDelegate* delegate() const { return m_delegate.get(); }
    // Destroys the delegate ahead of the root (tests that build it again).
    void destroyDelegate();

private:
    // Declared in the order they are built; destroyed in reverse, the
    // delegate first.
    std::unique_ptr<AppNotifications> m_notifications;
    std::unique_ptr<SystemAppearance> m_appearance;
    std::unique_ptr<SystemDockManager> m_systemDock;
    std::unique_ptr<Pasteboard> m_clipboardPasteboard;
    std::unique_ptr<SessionState> m_clipboardSession;
    std::unique_ptr<ClipboardManagerService> m_clipboard;
    std::unique_ptr<ClipboardManagerThumbnailDecoder> m_thumbnailDecoder;
    std::unique_ptr<AgentBotAvatarCache> m_agentAvatars;
    std::unique_ptr<UpdateService> m_updates;
    std::unique_ptr<NotchPreferences> m_notchPreferences;
    std::unique_ptr<QuickNoteStore> m_quickNotes;
    AppDelegateEnvironment m_environment;
    std::unique_ptr<AppDelegate> m_delegate;
};

} // namespace pierlane
