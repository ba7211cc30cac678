#include "widgets/WidgetContent.h"

#include "dock/model/DockStore.h"
#include "dock/model/NotchActivity.h"
#include "widgets/WidgetKindRegistry.h"

#include <QHash>

#include <algorithm>

namespace pierlane::WidgetContent {

namespace {

// Kinds whose face takes the kit (or nothing) and whose name is fixed.
const QHash<WidgetKind, QString>& fixedFaces()
{
    static const QHash<WidgetKind, QString> faces = {
        {WidgetKind::clock, QStringLiteral("ClockWidget")},
        {WidgetKind::activity, QStringLiteral("MetricWidget")},
        {WidgetKind::revenue, QStringLiteral("MetricWidget")},
        {WidgetKind::visitors, QStringLiteral("MetricWidget")},
        {WidgetKind::focus, QStringLiteral("FocusWidget")},
        {WidgetKind::controls, QStringLiteral("SystemControlsWidget")},
        {WidgetKind::search, QStringLiteral("SearchWidget")},
        {WidgetKind::stopwatch, QStringLiteral("StopwatchWidget")},
        {WidgetKind::recording, QStringLiteral("RecordingWidget")},
        {WidgetKind::screenRecorder, QStringLiteral("DeskToolLaunchWidget")},
        {WidgetKind::ocr, QStringLiteral("DeskToolLaunchWidget")},
        {WidgetKind::localUtilities, QStringLiteral("DeskToolLaunchWidget")},
        {WidgetKind::pdfWorkbench, QStringLiteral("DeskToolLaunchWidget")},
        {WidgetKind::teleprompter, QStringLiteral("DeskToolLaunchWidget")},
        {WidgetKind::water, QStringLiteral("WaterWidget")},
        {WidgetKind::habits, QStringLiteral("HabitWidget")},
        {WidgetKind::emoji, QStringLiteral("EmojiWidget")},
        {WidgetKind::fileSearch, QStringLiteral("FileSearchWidget")},
        {WidgetKind::quickNote, QStringLiteral("QuickNoteWidget")},
        {WidgetKind::github, QStringLiteral("GitHubWidget")},
        {WidgetKind::downloads, QStringLiteral("DownloadsWidget")},
        {WidgetKind::tokens, QStringLiteral("TokenUsageWidget")},
        {WidgetKind::stayAwake, QStringLiteral("StayAwakeWidget")},
        {WidgetKind::colorDrop, QStringLiteral("ColorDropWidget")},
        {WidgetKind::network, QStringLiteral("NetworkStatusWidget")},
        {WidgetKind::cleanLink, QStringLiteral("CleanLinkWidget")},
        {WidgetKind::folder, QStringLiteral("FolderWidget")},
        {WidgetKind::trash, QStringLiteral("TrashWidget")},
        {WidgetKind::worldClock, QStringLiteral("WorldClockWidget")},
        {WidgetKind::countdown, QStringLiteral("CountdownWidget")},
        {WidgetKind::shot, QStringLiteral("ShotWidget")},
        {WidgetKind::volume, QStringLiteral("VolumeWidget")},
        {WidgetKind::qrCode, QStringLiteral("QRClipWidget")},
        {WidgetKind::calculator, QStringLiteral("CalculatorWidget")},
        {WidgetKind::units, QStringLiteral("UnitsWidget")},
        {WidgetKind::appearanceToggle, QStringLiteral("AppearanceToggleWidget")},
        {WidgetKind::shareClip, QStringLiteral("ShareClipWidget")},
        {WidgetKind::uptime, QStringLiteral("UptimeWidget")},
        {WidgetKind::wordCount, QStringLiteral("WordCountWidget")},
        {WidgetKind::base64, QStringLiteral("Base64Widget")},
        {WidgetKind::hashClip, QStringLiteral("HashClipWidget")},
        {WidgetKind::ports, QStringLiteral("PortsWidget")},
        {WidgetKind::hideDesktop, QStringLiteral("HideDesktopWidget")},
        {WidgetKind::powerTime, QStringLiteral("PowerTimeWidget")},
        {WidgetKind::hostPeek, QStringLiteral("HostPeekWidget")},
        {WidgetKind::jsonPretty, QStringLiteral("JSONPrettyWidget")},
        {WidgetKind::uuidMake, QStringLiteral("UUIDWidget")},
        {WidgetKind::stamp, QStringLiteral("StampWidget")},
        {WidgetKind::weekNumber, QStringLiteral("WeekNumberWidget")},
        {WidgetKind::localIP, QStringLiteral("LocalIPWidget")},
        {WidgetKind::brightness, QStringLiteral("BrightnessWidget")},
        {WidgetKind::soundSettings, QStringLiteral("SoundSettingsWidget")},
        {WidgetKind::lockScreen, QStringLiteral("LockScreenWidget")},
        {WidgetKind::sleepMac, QStringLiteral("SleepWidget")},
        {WidgetKind::urlEncode, QStringLiteral("URLEncodeWidget")},
        {WidgetKind::urlDecode, QStringLiteral("URLDecodeWidget")},
        {WidgetKind::caseFold, QStringLiteral("CaseFoldWidget")},
        {WidgetKind::trimClip, QStringLiteral("TrimClipWidget")},
        {WidgetKind::sortLines, QStringLiteral("SortLinesWidget")},
        {WidgetKind::uniqueLines, QStringLiteral("UniqueLinesWidget")},
        {WidgetKind::reverseLines, QStringLiteral("ReverseLinesWidget")},
        {WidgetKind::bluetooth, QStringLiteral("BluetoothWidget")},
        {WidgetKind::focusToggle, QStringLiteral("FocusToggleWidget")},
        {WidgetKind::hiddenFiles, QStringLiteral("HiddenFilesWidget")},
        {WidgetKind::ejectDisks, QStringLiteral("EjectDisksWidget")},
        {WidgetKind::passMake, QStringLiteral("PassMakeWidget")},
        {WidgetKind::netPulse, QStringLiteral("NetPulseWidget")},
        {WidgetKind::finderPath, QStringLiteral("FinderPathWidget")},
        {WidgetKind::slugClip, QStringLiteral("SlugClipWidget")},
        {WidgetKind::joinLines, QStringLiteral("JoinLinesWidget")},
        {WidgetKind::loadAvg, QStringLiteral("LoadAvgWidget")},
        {WidgetKind::processCount, QStringLiteral("ProcessCountWidget")},
        {WidgetKind::emptyCaches, QStringLiteral("EmptyCachesWidget")},
        {WidgetKind::wrapClip, QStringLiteral("WrapClipWidget")},
        {WidgetKind::fileURI, QStringLiteral("FileURIWidget")},
        {WidgetKind::muteMic, QStringLiteral("MuteMicWidget")},
        {WidgetKind::nightShift, QStringLiteral("NightShiftWidget")},
        {WidgetKind::pingHost, QStringLiteral("PingHostWidget")},
        {WidgetKind::extractURLs, QStringLiteral("ExtractURLsWidget")},
        {WidgetKind::emptyDownloads, QStringLiteral("EmptyDownloadsWidget")},
        {WidgetKind::markdownWrap, QStringLiteral("MarkdownWrapWidget")},
        {WidgetKind::randomHex, QStringLiteral("RandomHexWidget")},
        {WidgetKind::brewOutdated, QStringLiteral("BrewOutdatedWidget")},
        {WidgetKind::lineCount, QStringLiteral("LineCountWidget")},
        {WidgetKind::titleCase, QStringLiteral("TitleCaseWidget")},
        {WidgetKind::diskFree, QStringLiteral("DiskFreeWidget")},
        {WidgetKind::terminalHere, QStringLiteral("TerminalHereWidget")},
        {WidgetKind::flushDNS, QStringLiteral("FlushDNSWidget")},
        {WidgetKind::hostName, QStringLiteral("HostNameWidget")},
        {WidgetKind::sentenceCase, QStringLiteral("SentenceCaseWidget")},
        {WidgetKind::revealFinder, QStringLiteral("RevealFinderWidget")},
        {WidgetKind::userName, QStringLiteral("UserNameWidget")},
        {WidgetKind::invertClip, QStringLiteral("InvertClipWidget")},
        {WidgetKind::shotsFolder, QStringLiteral("ShotsFolderWidget")},
        {WidgetKind::caffeinate, QStringLiteral("CaffeinateWidget")},
    };
    return faces;
}

struct Choice {
    QString name;
    bool sample = false;
};

// The kinds whose face changes in a preview store: a still sample face
// (storage alone of the metric kinds stays live).
Choice choose(WidgetKind kind, bool previewStore)
{
    auto pick = [previewStore](const char* sample, const char* live) {
        return previewStore ? Choice{QString::fromLatin1(sample), true} : Choice{QString::fromLatin1(live), false};
    };
    switch (kind) {
    case WidgetKind::weather:
        return pick("WeatherWidget", "LiveWeatherWidget");
    case WidgetKind::battery:
    case WidgetKind::cpu:
    case WidgetKind::memory:
        return pick("MetricWidget", "LiveMetricWidget");
    case WidgetKind::storage:
        return {QStringLiteral("LiveMetricWidget"), false};
    case WidgetKind::music:
        return pick("MediaWidget", "LiveMediaWidget");
    case WidgetKind::calendar:
        return pick("CalendarWidget", "LiveCalendarWidget");
    case WidgetKind::reminders:
        return pick("RemindersWidget", "LiveRemindersWidget");
    case WidgetKind::clipboard:
        return pick("ClipboardWidget", "ClipboardManagerWidget");
    case WidgetKind::apps:
        return {QStringLiteral("AppsWidget"), false};
    case WidgetKind::photo:
        return {QStringLiteral("PhotoWidget"), false};
    case WidgetKind::files:
        return {QStringLiteral("files"), false};
    default:
        return {fixedFaces().value(kind), false};
    }
}

} // namespace

WidgetMetrics faceMetrics(const DockWidget& widget, double width, double height)
{
    const bool compact = widget.compact || width < 0.72 * defaultWidth(widget.kind);
    WidgetMetrics metrics;
    metrics.width = width;
    metrics.height = compact ? std::min(54.0, height) : height;
    return metrics;
}

double appsPadding(double metricsHeight)
{
    return metricsHeight < 70 ? 8 : 12;
}

Face face(const DockWidget& widget, double width, double height, bool previewStore)
{
    const WidgetKindRegistration& registration = widgetKindRegistration(widget.kind);
    if (registration.face || registration.faceOf) {
        Face result;
        result.name = registeredFaceName(registration, widget.kind, previewStore);
        result.sample = previewStore && registration.sampleFace;
        const WidgetMetrics metrics = faceMetrics(widget, width, height);
        switch (registration.input) {
        case WidgetFaceInput::appsPadding:
            result.padding = appsPadding(metrics.height);
            break;
        case WidgetFaceInput::uncappedHeight:
            result.height = height;
            break;
        case WidgetFaceInput::metrics:
            result.metrics = metrics;
            break;
        }
        result.throwawayNoteStore = previewStore && registration.throwawayNoteStore;
        result.preview = previewStore && registration.toldPreview;
        return result;
    }
    const Choice choice = choose(widget.kind, previewStore);
    Face result;
    result.name = choice.name;
    result.sample = choice.sample;
    const WidgetMetrics metrics = faceMetrics(widget, width, height);
    switch (widget.kind) {
    case WidgetKind::apps:
        result.padding = appsPadding(metrics.height);
        break;
    case WidgetKind::photo:
        result.height = height;
        break;
    default:
        result.metrics = metrics;
        break;
    }
    if (widget.kind == WidgetKind::quickNote) {
        result.throwawayNoteStore = previewStore;
        result.preview = previewStore;
    }
    if (isDeskTool(widget.kind))
        result.preview = previewStore;
    return result;
}

ShelfCounter shelfCounter(int files, double metricsHeight, double width)
{
    ShelfCounter counter;
    const bool small = metricsHeight < 70;
    counter.symbolSize = small ? 17 : 22;
    counter.numberSize = small ? 17 : 24;
    counter.bareNumber = width < 100;
    counter.text = QString::number(files);
    return counter;
}

void hold(DockStore& store, const QUuid& identifier, bool active)
{
    store.holdInteraction(identifier, active);
}

void openInNotch(DockStore& store)
{
    if (store.canUseCompanion() && store.companionOpenHandler)
        store.companionOpenHandler(NotchActivity::usage, false);
}

void connect(DockStore& store)
{
    if (store.showConnections)
        store.showConnections();
}

} // namespace pierlane::WidgetContent
