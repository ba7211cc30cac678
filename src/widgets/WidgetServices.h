#pragma once

// The services of other areas that widget faces draw from, which the
// application root hands to every view that builds faces. None is owned
// here; each outlives the views. An absent one: the faces that need it show
// the frame's stand-in.

namespace pierlane {

class AgentActivityService;
class AppNotifications;
class CalendarService;
class DefaultApplications;
struct DeskToolsAccess;
class FileReveal;
class ClipboardManagerService;
class DownloadsService;
class FileConversionModel;
class FocusService;
class GitHubService;
class LyricsService;
class NotchDocumentExport;
class NotchPreferences;
class NowPlayingService;
class PermissionMonitor;
class PermissionSettingsHandoff;
class PowerSources;
class ProductivityService;
class QuickNoteStore;
class SystemAppearance;
class SystemMetricsService;
class ThermalSensors;
class TokenUsageService;
class UserDefaults;
class UtilityKit;
class WeatherService;
class WebSearchService;
class WindowOcclusion;
class Workspace;

struct WidgetServices {
    // The clipboard history the clipboard face shows.
    ClipboardManagerService* clipboard = nullptr;
    // What plays now, which the music faces, the album glow and the music
    // views show and control.
    NowPlayingService* nowPlaying = nullptr;
    // The lyrics the music views show for what plays.
    LyricsService* lyrics = nullptr;
    // The GitHub feed, the Downloads folder and the utility kit the utility
    // and personal faces (and the dock's trash) show.
    GitHubService* github = nullptr;
    DownloadsService* downloads = nullptr;
    UtilityKit* utilities = nullptr;
    // The converter the dock's converter popover and the Tools page show,
    // and the Word outline export the shelf's file actions start.
    FileConversionModel* conversion = nullptr;
    NotchDocumentExport* documentExport = nullptr;
    // The web search the dock's search field and search widget run.
    WebSearchService* webSearch = nullptr;
    // The application's quick note (the key "PierLane.quickNote",
    // persistence on), which the note faces edit; absent: each note face
    // keeps a note of its own that never touches the defaults.
    QuickNoteStore* quickNotes = nullptr;
    // The coding agents' token usage and activity, which the tokens face,
    // the usage tab and panes, music mode's usage chip and the notch's agent
    // chips show.
    TokenUsageService* tokenUsage = nullptr;
    AgentActivityService* agentActivity = nullptr;
    // How hot the machine runs, which stills the agent chips' pulse; absent:
    // nominal.
    ThermalSensors* thermalSensors = nullptr;
    // Whether other windows cover a window of ours, which the usage panes
    // ask before they read; absent: a shown, exposed window counts as seen.
    WindowOcclusion* windowOcclusion = nullptr;
    // The live and personal-timer services: the metric faces' readings, the
    // event and reminder faces' and the notch agenda's calendar, the weather
    // face's forecast, the focus timer and the productivity faces' tools.
    SystemMetricsService* metrics = nullptr;
    CalendarService* calendar = nullptr;
    WeatherService* weather = nullptr;
    FocusService* focus = nullptr;
    ProductivityService* tools = nullptr;
    // The session's process-wide services the views follow, post on and act
    // through: the system's appearance (dark or light, the accessibility
    // settings), the notification centre, the user defaults, the trip to the
    // desktop's settings and what it says about the privacy permissions, the
    // notch's preferences, the workspace, the file manager's reveal, the
    // power supplies and the desktop's applications for its roles. The root
    // hands every one; the permissions, the power supplies and the
    // desktop's applications may be absent, which the views that ask say.
    SystemAppearance* appearance = nullptr;
    AppNotifications* notifications = nullptr;
    UserDefaults* defaults = nullptr;
    PermissionSettingsHandoff* permissionHandoff = nullptr;
    PermissionMonitor* permissions = nullptr;
    NotchPreferences* notchPreferences = nullptr;
    Workspace* workspace = nullptr;
    FileReveal* fileReveal = nullptr;
    PowerSources* powerSources = nullptr;
    const DefaultApplications* defaultApplications = nullptr;
    // The desk tools' and the recorder's windows the faces, the notch, the
    // details and the pages open; absent, or no tools in it: nothing opens.
    DeskToolsAccess* deskTools = nullptr;
};

} // namespace pierlane
