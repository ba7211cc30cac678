#include "widgets/WidgetDetails.h"

#include "agents/views/TokenUsageConnection.h"
#include "foundation/ClockPattern.h"
#include "dock/model/DockStore.h"
#include "dock/model/DockSurfacePreferences.h"
#include "music/NowPlayingService.h"
#include "dock/model/DeskTools.h"
#include "widgets/DeskToolLaunchWidget.h"
#include "widgets/kit/WidgetEnvironment.h"
#include "dock/model/WidgetMetrics.h"
#include "widgets/live/CalendarService.h"
#include "widgets/live/views/FocusDetails.h"
#include "widgets/live/WeatherService.h"
#include "widgets/personal/GitHubService.h"
#include "widgets/personal/ProductivityService.h"
#include "widgets/utility/DownloadsService.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QPointer>
#include <QStandardPaths>

#include <algorithm>

namespace pierlane {

namespace {

using Item = WidgetDetailsItem;
using Role = WidgetDetailsItem::Role;

Item text(const QString& value)
{
    Item item;
    item.role = Role::text;
    item.text = value;
    return item;
}

Item description(const QString& value)
{
    Item item;
    item.role = Role::description;
    item.text = value;
    return item;
}

Item note(const QString& value, Item::Font font = Item::Font::body)
{
    Item item;
    item.role = Role::note;
    item.text = value;
    item.font = font;
    item.secondary = true;
    return item;
}

Item status(const QString& value)
{
    Item item;
    item.role = Role::status;
    item.text = value;
    return item;
}

Item button(const QString& title, std::function<void()> action)
{
    Item item;
    item.role = Role::button;
    item.text = title;
    item.action = std::move(action);
    return item;
}

Item view(std::function<QWidget*(QWidget*)> make, std::optional<double> height = std::nullopt)
{
    Item item;
    item.role = Role::view;
    item.makeView = std::move(make);
    item.height = height;
    return item;
}

// Opens a file or folder with the desktop: the opener the shell installed on
// the store, else the desktop's default handler.
void openWithWorkspace(const QPointer<DockStore>& store, const QUrl& url)
{
    if (store && store->openURL) {
        store->openURL(url);
        return;
    }
    QDesktopServices::openUrl(url);
}

// The productivity service's shared status whenever it has one (an empty
// text stays empty), else the kind's own description.
Item productivityStatus(DockStore& store, const QString& fallback)
{
    if (const std::optional<QString>& shared = store.tools()->status())
        return status(*shared);
    return description(fallback);
}

bool isUtilityKind(WidgetKind kind)
{
    const int value = static_cast<int>(kind);
    return value >= static_cast<int>(WidgetKind::clipboard) && value <= static_cast<int>(WidgetKind::caffeinate);
}

void addFileShelf(WidgetDetailsContent& content, const QPointer<DockStore>& store)
{
    content.push_back(button(QStringLiteral("Open shared file shelf\u2026"), [store] {
        if (!store || !store->canUseCompanion() || !store->surfacePreferences()->dockEnabled())
            return;
        if (store->deskTools)
            store->deskTools->showFileShelf(store);
    }));
    content.push_back(button(QStringLiteral("Add files\u2026"), [store] {
        if (store)
            store->pickFiles();
    }));
    const QList<QUrl>& shelf = store->shelf();
    if (shelf.isEmpty())
        content.push_back(note(QStringLiteral("Choose files to keep nearby.")));
    for (const QUrl& url : shelf) {
        Item row;
        row.role = Role::shelfRow;
        row.url = url;
        row.text = QFileInfo(QDir::cleanPath(url.path())).fileName();
        row.help = QStringLiteral("Remove reference; keeps original file");
        row.action = [store, url] { openWithWorkspace(store, url); };
        // Only the reference goes; the file itself stays where it is.
        row.remove = [store, url] {
            if (!store)
                return;
            QList<QUrl> kept = store->shelf();
            kept.removeAll(url);
            store->setShelf(kept);
        };
        content.push_back(std::move(row));
    }
    content.push_back(note(QStringLiteral("Shared by Dock and Notch across profiles. Drag out to use a file; "
                                          "removing a reference keeps its original."),
                           Item::Font::caption2));
}

} // namespace

QString WidgetDetails::progressLabel(int count)
{
    return QStringLiteral("%lld of 5 complete").replace(QStringLiteral("%lld"), QString::number(count));
}

QString WidgetDetails::recordingsFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::MusicLocation))
        .filePath(QStringLiteral("PierLane Recordings"));
}

DockContentTarget WidgetDetails::editTarget(const WidgetDetailsContext& context)
{
    if (context.dockContentTarget)
        return *context.dockContentTarget;
    return context.store ? context.store->displayedContentTarget() : DockContentTarget::unsaved();
}

WidgetDetailsContent WidgetDetails::content(const WidgetDetailsContext& context)
{
    if (!context.store)
        return {};
    const WidgetKind kind = context.widget.kind;
    if (isUtilityKind(kind))
        return utilityContent(context);

    DockStore& store = *context.store;
    const QPointer<DockStore> weak(context.store);
    const QUuid widgetID = context.widget.id;
    WidgetDetailsContent content;

    switch (kind) {
    case WidgetKind::clock: {
        const QDateTime now = QDateTime::currentDateTime();
        const QLocale locale = QLocale::system();
        content.push_back(text(locale.toString(now.date(), QLocale::LongFormat) + QLatin1Char(' ')
                               + ClockPattern::hourMinuteText(now.time(), locale)));
        break;
    }
    case WidgetKind::weather:
        content.push_back(description(QStringLiteral(
            "Weather by Open-Meteo. Connecting uses Location Services and sends approximate coordinates to "
            "retrieve current conditions.")));
        content.push_back(button(QStringLiteral("Connect / refresh weather"), [weak] {
            if (weak)
                weak->weather()->connect();
        }));
        break;
    case WidgetKind::apps:
    case WidgetKind::revenue:
    case WidgetKind::visitors:
        break;
    case WidgetKind::activity: {
        content.push_back(note(QStringLiteral("Manual daily progress"), Item::Font::caption));
        Item stepper;
        stepper.role = Role::stepper;
        stepper.value = store.completedTasks();
        stepper.minimum = 0;
        stepper.maximum = WidgetDetails::progressMaximum;
        stepper.text = WidgetDetails::progressLabel(stepper.value);
        stepper.labelFor = &WidgetDetails::progressLabel;
        stepper.setValue = [weak](int value) {
            if (weak)
                weak->setCompletedTasks(std::clamp(value, 0, WidgetDetails::progressMaximum));
        };
        content.push_back(std::move(stepper));
        break;
    }
    case WidgetKind::music:
        content.push_back(status(store.nowPlaying()->status()));
        content.push_back(button(QStringLiteral("Reconnect"), [weak] {
            if (!weak)
                return;
            weak->nowPlaying()->stop(false);
            weak->nowPlaying()->start();
        }));
        break;
    case WidgetKind::focus:
        content.push_back(view([weak](QWidget* parent) -> QWidget* {
            return new FocusDetails(weak ? weak->focus() : nullptr, parent);
        }));
        break;
    case WidgetKind::calendar:
        content.push_back(status(store.calendar()->calendarStatus()));
        content.push_back(button(QStringLiteral("Connect Calendar"), [weak] {
            if (weak)
                weak->calendar()->connectCalendar();
        }));
        break;
    case WidgetKind::files:
        addFileShelf(content, weak);
        break;
    case WidgetKind::battery:
    case WidgetKind::cpu:
    case WidgetKind::memory:
    case WidgetKind::storage:
        content.push_back(description(QStringLiteral(
            "Live computer readings. CPU samples every 3 seconds. Memory is active + wired + compressed memory as a "
            "share of physical RAM. Storage shows GB used, excluding reclaimable space.")));
        break;
    case WidgetKind::reminders:
        content.push_back(status(store.calendar()->reminderStatus()));
        content.push_back(button(QStringLiteral("Connect Apple Reminders"), [weak] {
            if (weak)
                weak->calendar()->connectReminders();
        }));
        break;
    case WidgetKind::controls:
        content.push_back(description(QStringLiteral(
            "Wi-Fi toggles the current AirPort interface. Bluetooth and Focus open their system panes because "
            "the system does not expose a public one-click API for those radios. Display and Keyboard still open "
            "Settings.")));
        break;
    case WidgetKind::search: {
        Item item = description(QStringLiteral(
            "Search opens in your default browser, using its search provider where supported. You can choose a "
            "provider in Connections \u2192 Web search."));
        item.secondary = true;
        content.push_back(std::move(item));
        break;
    }
    case WidgetKind::emoji:
        content.push_back(description(QStringLiteral("Click an emoji to copy it. + opens the system character palette.")));
        break;
    case WidgetKind::recording:
        content.push_back(productivityStatus(store, QStringLiteral("Recordings save as M4A in Music/PierLane Recordings.")));
        content.push_back(button(QStringLiteral("Open recordings"), [weak] {
            // Opened as it is; the recorder creates the folder.
            openWithWorkspace(weak, QUrl::fromLocalFile(WidgetDetails::recordingsFolder()));
        }));
        break;
    case WidgetKind::fileSearch:
        content.push_back(description(QStringLiteral("Search file names in your home folder using the file manager and file search.")));
        break;
    case WidgetKind::stopwatch:
        content.push_back(description(QStringLiteral(
            "A local stopwatch with a dial that completes a turn each minute. Pause to keep your time; reset to "
            "start again.")));
        break;
    case WidgetKind::water:
        content.push_back(productivityStatus(
            store, QStringLiteral("A reminder to pause for water every 30 minutes. Click to start; stop reminders "
                                  "here whenever you like.")));
        content.push_back(button(QStringLiteral("Stop reminders"), [weak] {
            if (weak)
                weak->tools()->cancelWater();
        }));
        break;
    case WidgetKind::habits:
        content.push_back(description(QStringLiteral("Click a dot to mark that day complete. Progress saves locally.")));
        break;
    case WidgetKind::quickNote:
        content.push_back(description(QStringLiteral(
            "A private scratchpad saved on this computer. Use Compose to edit; no account or network connection "
            "required.")));
        break;
    case WidgetKind::photo: {
        if (context.widget.photoName)
            content.push_back(text(*context.widget.photoName));
        else
            content.push_back(description(QStringLiteral("Choose an image to keep in your dock.")));
        const DockContentTarget target = WidgetDetails::editTarget(context);
        content.push_back(button(QStringLiteral("Choose photo\u2026"), [weak, widgetID, target] {
            if (weak)
                weak->choosePhoto(widgetID, target);
        }));
        content.push_back(
            note(QStringLiteral("A small copy stays on this computer, so moving the original will not break the widget.")));
        break;
    }
    case WidgetKind::github:
        content.push_back(status(store.github()->status()));
        content.push_back(button(QStringLiteral("Manage connection\u2026"), [weak] {
            if (weak && weak->showConnections)
                weak->showConnections();
        }));
        break;
    case WidgetKind::downloads:
        content.push_back(description(QStringLiteral(
            "Recent files from a folder you choose. Click a file to open it, or show it in its folder. Folder changes "
            "refresh automatically; files stay on your computer.")));
        content.push_back(button(QStringLiteral("Choose Downloads folder\u2026"), [weak] {
            if (weak)
                weak->downloads()->chooseFolder();
        }));
        break;
    case WidgetKind::tokens:
        content.push_back(view([weak](QWidget* parent) -> QWidget* {
            if (!weak)
                return nullptr;
            // Opens the notch on its usage tab, without handing music over.
            auto openInNotch = [weak] {
                if (weak && weak->canUseCompanion() && weak->companionOpenHandler)
                    weak->companionOpenHandler(NotchActivity::usage, false);
            };
            return new TokenUsageConnection(weak->tokenUsage(), false, weak->agentActivity(), openInNotch, parent);
        }));
        break;
    case WidgetKind::screenRecorder:
    case WidgetKind::ocr:
    case WidgetKind::localUtilities:
    case WidgetKind::pdfWorkbench:
    case WidgetKind::teleprompter: {
        content.push_back(description(QStringLiteral(
            "Opens a dedicated window. Capture, recording and file processing require an explicit action in that "
            "window.")));
        const bool preview = store.isPreview();
        const bool reduceTransparency = context.reduceTransparency;
        DeskTools* tools = store.deskTools;
        content.push_back(view(
            [kind, preview, tools, reduceTransparency](QWidget* parent) -> QWidget* {
                WidgetMetrics metrics;
                metrics.height = WidgetDetails::launchMetricsHeight;
                metrics.width = WidgetDetails::launchMetricsWidth;
                auto* face = new DeskToolLaunchWidget(kind, metrics, preview, tools, parent);
                // The panel is always dark.
                WidgetEnvironment environment;
                environment.darkAppearance = true;
                environment.reduceTransparency = reduceTransparency;
                face->setEnvironment(environment);
                return face;
            },
            WidgetDetails::launchFaceHeight));
        break;
    }
    default:
        break;
    }
    return content;
}

} // namespace pierlane
