#pragma once

// The services of other areas that widget faces draw from, which the
// application root hands to every view that builds faces. None is owned
// here; each outlives the views. An absent one: the faces that need it show
// the frame's stand-in.

namespace pierlane {

class AgentActivityService;
class CalendarService;
class ClipboardManagerService;
class DownloadsService;
class FileConversionModel;
class FocusService;
class GitHubService;
class LyricsService;
class NotchDocumentExport;
class NowPlayingService;
class ProductivityService;
class QuickNoteStore;
class SystemMetricsService;
class ThermalSensors;
class TokenUsageService;
class UtilityKit;
class WeatherService;
class WebSearchService;
class WindowOcclusion;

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
};

} // namespace pierlane
