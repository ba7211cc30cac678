// The dock's own faces: the app shortcuts, the system controls, the web
// search field and the file shelf counter.
#include "widgets/WidgetKindRegistry.h"

#include "dock/model/DeskTools.h"
#include "dock/model/DockStore.h"
#include "dock/model/DockSurfacePreferences.h"
#include "widgets/AppsWidget.h"
#include "widgets/FileShelfCounter.h"
#include "widgets/SearchWidget.h"
#include "widgets/SystemControlsWidget.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>

#include <array>

namespace pierlane {

namespace DockKinds {

using namespace WidgetDetails;

// Padding set on the face wins; otherwise it is derived from the frame's height. The returned
// callbacks hold the bare widget pointer, so they may be called only while the widget lives.
WidgetFaceView apps(const WidgetFaceInputs& in)
{
    auto* apps = new AppsWidget(in.store, in.width, in.face.padding.value_or(WidgetContent::appsPadding(in.frameMetrics.height)),
                                in.contentConfiguration, in.parent);
    WidgetFaceView face{apps};
    face.setWidth = [apps](double width) { apps->setWidgetWidth(width); };
    face.setContentConfiguration = [apps](const std::optional<DockConfiguration>& configuration) {
        apps->setContentConfiguration(configuration);
    };
    return face;
}

WidgetFaceView controls(const WidgetFaceInputs& in)
{
    // Without the utility services there is nothing to drive the controls, so the caller gets an
    // empty view and has to expect one.
    if (!in.services.utilities)
        return {};
    // The face's own metrics take precedence, and the frame's are used when it has none.
    auto* controls = new SystemControlsWidget(in.store, *in.services.utilities, in.face.metrics.value_or(in.frameMetrics),
                                              in.width, in.parent);
    controls->setEnvironment(in.environment);
    WidgetFaceView face = faceFollowingEnvironment(controls);
    face.setWidth = [controls](double width) { controls->setWidgetWidth(width); };
    return face;
}

WidgetDetailsContent controlsDetails(const WidgetDetailsContext&)
{
    return {descriptionItem(QStringLiteral(
        "Wi-Fi toggles the current AirPort interface. Bluetooth and Focus open their system panes because "
        "the system does not expose a public one-click API for those radios. Display and Keyboard still open "
        "Settings."))};
}

WidgetFaceView search(const WidgetFaceInputs& in)
{
    // The field hears the Space transitions on the notification centre.
    if (!in.services.notifications)
        return {};
    // The environment goes in through the constructor here, unlike the other faces, which get it
    // from setEnvironment after construction. The web search service is passed on as a pointer
    // without a check; only the notifications are required.
    auto* search = new SearchWidget(in.store, in.services.webSearch, *in.services.notifications,
                                    in.face.metrics.value_or(in.frameMetrics), in.environment, in.parent);
    return faceFollowingEnvironment(search);
}

WidgetDetailsContent searchDetails(const WidgetDetailsContext&)
{
    WidgetDetailsItem item = descriptionItem(QStringLiteral(
        "Search opens in your default browser, using its search provider where supported. You can choose a "
        "provider in Connections \u2192 Web search."));
    item.secondary = true;
    return {item};
}

WidgetFaceView shelfCounter(const WidgetFaceInputs& in)
{
    auto* counter = new FileShelfCounter(in.store, in.face.metrics->height, in.width, in.parent);
    counter->setEnvironment(in.environment);
    return faceFollowingEnvironment(counter);
}

// The shared file shelf: open it, add to it, and one row per file whose
// removal drops only the reference.
WidgetDetailsContent shelfDetails(const WidgetDetailsContext& context)
{
    // The button and row actions run later, when the store may be gone, so each captures this weak
    // pointer and tests it before changing anything.
    const QPointer<DockStore> store(context.store);
    WidgetDetailsContent content;
    DeskToolsAccess* const access = context.services.deskTools;
    content.push_back(buttonItem(QStringLiteral("Open shared file shelf\u2026"), [store, access] {
        // The conditions are tested at the click and not when the details are built, so turning
        // the dock off in between makes the button do nothing.
        if (!store || !store->canUseCompanion() || !store->surfacePreferences()->dockEnabled())
            return;
        // The tools are looked up at the click as well, and none being available simply ends the
        // action.
        if (DeskTools* tools = DeskToolsAccess::of(access))
            tools->showFileShelf(store);
    }));
    content.push_back(buttonItem(QStringLiteral("Add files\u2026"), [store] {
        if (store)
            store->pickFiles();
    }));
    // The rows are a snapshot of the shelf at this moment; a file added later appears only when
    // the details are built again.
    const QList<QUrl>& shelf = store->shelf();
    if (shelf.isEmpty())
        content.push_back(noteItem(QStringLiteral("Choose files to keep nearby.")));
    for (const QUrl& url : shelf) {
        WidgetDetailsItem row;
        row.role = WidgetDetailsItem::Role::shelfRow;
        row.url = url;
        // cleanPath drops a trailing slash, without which a folder would have no name to show:
        // "/home/me/Photos/" becomes "/home/me/Photos", and fileName then gives "Photos", not an
        // empty text.
        row.text = QFileInfo(QDir::cleanPath(url.path())).fileName();
        row.help = QStringLiteral("Remove reference; keeps original file");
        row.action = [store, url] { openWithWorkspace(store, url); };
        // Only the reference goes; the file itself stays where it is.
        row.remove = [store, url] {
            if (!store)
                return;
            // The shelf is read afresh, edited as a copy and set as a whole, so changes made since
            // the row was built are kept. Matching by URL instead of by position means earlier
            // removals cannot shift the target, and duplicates of the URL go together.
            QList<QUrl> kept = store->shelf();
            kept.removeAll(url);
            store->setShelf(kept);
        };
        content.push_back(std::move(row));
    }
    content.push_back(noteItem(QStringLiteral("Shared by Dock and Notch across profiles. Drag out to use a file; "
                                              "removing a reference keeps its original."),
                               WidgetDetailsItem::Font::caption2));
    return content;
}

// Fields a row leaves out keep the registration's defaults. Only apps asks for the padding input,
// and it is the one row without details; search turns the ambient wash off, and files is the one
// marked display only.
constexpr std::array rows{
    WidgetKindRow{WidgetKind::apps, {.face = "AppsWidget", .input = WidgetFaceInput::appsPadding, .build = apps}},
    WidgetKindRow{WidgetKind::controls, {.face = "SystemControlsWidget", .build = controls, .details = controlsDetails}},
    WidgetKindRow{WidgetKind::search,
                  {.face = "SearchWidget", .build = search, .details = searchDetails, .ambientWash = false}},
    WidgetKindRow{WidgetKind::files, {.face = "files", .build = shelfCounter, .details = shelfDetails, .displayOnly = true}},
};

} // namespace DockKinds

// The result can point into rows, which lives as long as the program, so callers have nothing to
// free.
const WidgetKindRegistration* dockWidgetKinds(WidgetKind kind) { return findWidgetKind(DockKinds::rows, kind); }

} // namespace pierlane
