/*
 * Renders eleven pictures of the settings editor, widgets and dock into one folder, always in the
 * dark scheme. Each view is built over a preview store, has its faces marked for a still picture,
 * is sized, drawn, encoded and written, and is then destroyed. The pictures come in three groups,
 * each with its own store and services, and the first group's store is given another configuration
 * halfway, so the order of its pictures matters. A failure throws and ends the run, leaving the
 * pictures already written in place.
 */
#include "devtools/render/WidgetPreviewExport.h"
#include "widgets/AreaWidgetServices.h"

#include "devtools/render/NativeToolRenders.h"
#include "devtools/render/NativeViewBitmap.h"
#include "devtools/render/WidgetShowcaseSheets.h"
#include "devtools/render/WidgetSoulSheet.h"
#include "dock/model/DockConfiguration.h"
#include "dock/services/DockUtilityServices.h"
#include "dock/services/DockLiveServices.h"
#include "dock/view/DockProfilesPopover.h"
#include "dock/view/DockView.h"
#include "foundation/AtomicFile.h"
#include "platform/memory/MemoryUserDefaults.h"
#include "settings/EditorView.h"
#include "settings/SettingsNavigation.h"
#include "widgets/WidgetContactSheet.h"
#include "widgets/WidgetSampleData.h"
#include "widgets/WidgetView.h"
#include "widgets/SettingsPageRegistry.h"
#include "widgets/kit/AppearancePalette.h"
#include "widgets/live/FocusService.h"
#include "widgets/personal/ProductivityService.h"

#include <QDir>
#include <QLayout>

namespace pierlane {

namespace {

// Every face drawn for a still picture in the dark scheme; `live` false
// also stops the ones the view leaves live.
void snapshot(QWidget& root, std::optional<bool> live)
{
    // The root may be a face itself: findChildren leaves it out.
    QList<WidgetView*> views = root.findChildren<WidgetView*>();
    if (auto* face = qobject_cast<WidgetView*>(&root))
        views.prepend(face);
    for (WidgetView* view : views) {
        // Starts from the face's own environment, so whatever the view has set besides these flags
        // survives. With `live` unset, widgetLive stays as the view chose it.
        WidgetEnvironment environment = view->environment();
        environment.widgetSnapshot = true;
        environment.darkAppearance = true;
        if (live)
            environment.widgetLive = *live;
        view->setEnvironment(environment);
    }
    if (auto* sheet = qobject_cast<WidgetContactSheet*>(&root)) {
        // Unlike the faces above, the sheet gets a new environment with the other fields at their
        // defaults, and an unset `live` counts as true.
        WidgetEnvironment environment;
        environment.widgetSnapshot = true;
        environment.darkAppearance = true;
        environment.widgetLive = live.value_or(true);
        sheet->setEnvironment(environment);
    }
}

// Takes over a view that has no parent yet: adding it to the layout makes the frame its owner. The
// fixed size is what write() later draws at, whatever size the view itself asks for.
std::unique_ptr<QWidget> framed(QWidget* view, QSize size)
{
    auto frame = std::make_unique<QWidget>();
    frame->setFixedSize(size);
    auto* layout = new QVBoxLayout(frame.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    return frame;
}

DockConfiguration personalLayout()
{
    DockConfiguration configuration;
    // The default widgets are dropped so that the configuration holds just the five appended
    // below. Fields that are not assigned in this function keep their default values.
    configuration.widgets.clear();
    // The list's order is the order of the widgets in the configuration. Only kind and width
    // differ between them.
    for (const auto& [kind, width] : {std::pair{WidgetKind::weather, 100.0}, std::pair{WidgetKind::search, 210.0},
                                      std::pair{WidgetKind::music, 200.0}, std::pair{WidgetKind::github, 200.0},
                                      std::pair{WidgetKind::photo, 150.0}}) {
        DockWidget widget = DockWidget::create(kind);
        widget.width = width;
        widget.compact = false;
        widget.heightFraction = 1;
        configuration.widgets.append(widget);
    }
    configuration.height = 82;
    configuration.spacing = 1;
    configuration.padding = 8;
    configuration.radius = 32;
    configuration.opacity = 1;
    configuration.material = DockMaterial::desktopGlass;
    configuration.glassSettings = std::nullopt;
    configuration.appearance = DockAppearance::dark;
    configuration.iconStyle = DockIconStyle::native;
    configuration.segmented = false;
    configuration.autoWidth = true;
    // The same number is passed to the DockView in run(), and nothing ties the two together.
    configuration.widthLimit = 1419;
    configuration.iconSize = 34;
    configuration.appLayout = std::nullopt;
    configuration.pinnedAppLimit = std::nullopt;
    configuration.runningAppLimit = 0;
    configuration.showRecentApps = false;
    configuration.mirrorNativeDock = false;
    configuration.shortcuts = DockConfiguration::defaultShortcuts();
    return configuration;
}

// What the faces over a preview store draw from: the store's own live and
// personal-timer services.

// Store B's sample activity around the sample moment.
void seed(DockStore& store, DockLiveServices& live)
{
    // All times below are offsets from this one sample moment, not from the clock, so they are the
    // same on every run.
    const QDateTime& moment = WidgetSampleData::date();
    store.setMediaPlaying(true);
    // Either service may be missing, in which case its part of the sample is skipped.
    if (ProductivityService* tools = live.tools()) {
        tools->setStopwatchElapsed(83.4);
        // 1080 seconds puts the deadline 18 minutes after the sample moment.
        tools->setWaterDeadline(moment.addSecs(1080));
        // Day offsets, with 0 for the sample day; leaving out -3 and -5 makes gaps in the run of
        // days.
        for (int day : {0, -1, -2, -4, -6}) {
            const QDateTime at = moment.addSecs(qint64(day) * 86400);
            // The call is a toggle, so a day that is already recorded is passed over; toggling it
            // would take it out again.
            if (!tools->habitDays().contains(ProductivityService::dayKey(at)))
                tools->toggleHabit(at);
        }
    }
    if (FocusService* focus = live.focus()) {
        // Two toggles in time order, 450 seconds (seven and a half minutes) apart, the second at
        // the sample moment itself. Swapped, they would hand the service a later time before an
        // earlier one.
        focus->toggle(moment.addSecs(-450));
        focus->toggle(moment);
    }
}

} // namespace

// The position of each name is its row number in run(), which uses rows 0 to 10. Inserting or
// moving a name shifts the pictures after it to other files unless the rows there change too.
QStringList WidgetPreviewExport::fileNames()
{
    return {QStringLiteral("native-settings.png"),          QStringLiteral("native-charcoal-widgets.png"),
            QStringLiteral("surface-check.png"),            QStringLiteral("native-charcoal-dock.png"),
            QStringLiteral("native-charcoal-compact.png"),  QStringLiteral("native-widget-density-check.png"),
            QStringLiteral("dock-profile-switcher.png"),    QStringLiteral("new-native-widgets.png"),
            QStringLiteral("widget-instruments.png"),       QStringLiteral("widget-soul-contact-sheet.png"),
            QStringLiteral("native-personal-layout-sample.png")};
}

// An error without a domain is described by its own reason. Any error that carries a domain gets
// the one fixed text, and its details are dropped.
QString WidgetPreviewExport::describe(const NativeToolsPreviewError& error)
{
    return error.errorDomain.isEmpty() ? error.reason : renderFailed;
}

void WidgetPreviewExport::write(std::unique_ptr<QWidget> view, const QString& path)
{
    // The dark scheme's colours, under the ground a sheet fills itself.
    QPalette palette = AppearancePalette::palette(true);
    // Read before setPalette() below replaces the view's palette. Only a view that fills its own
    // background keeps its window colour; its other colours come from the dark palette.
    if (view->autoFillBackground())
        palette.setColor(QPalette::Window, view->palette().color(QPalette::Window));
    view->setPalette(palette);
    // Polishing and activating the layout come before the size is asked for, since style, fonts
    // and layout can all change the size hint.
    view->ensurePolished();
    if (QLayout* layout = view->layout())
        layout->activate();
    // A view given a size keeps it; any other takes the size its content
    // asks for. The size of a widget never shown or resized is Qt's default
    // window size, which says nothing of what it draws.
    const QSize asked = view->testAttribute(Qt::WA_Resized) ? view->size() : view->sizeHint();
    // Here the maximum is applied last and wins: a view asking for 500 by 80 with a maximum of 400
    // by 100 is drawn at 400 by 80.
    view->resize(asked.expandedTo(view->minimumSize()).boundedTo(view->maximumSize()));
    const QImage image = NativeToolsPreview::draw(*view, scale, false);
    if (image.isNull())
        throw NativeToolsPreviewError::writer(NativeToolsPreviewError::noBitmap);
    const QByteArray png = NativeToolsPreview::encodePNG(image);
    if (png.isEmpty())
        throw NativeToolsPreviewError::writer(NativeToolsPreviewError::noPNGData);
    if (const FileStatus written = AtomicFile::write(path, png); !written)
        throw NativeToolsPreviewError::fileSystem(written.error);
}

void WidgetPreviewExport::run(const QUrl& directory, const WidgetPreviewServices& services)
{
    // Comes before any picture, because writing a file does not create its folder.
    NativeToolsPreview::createFolder(directory);
    const QDir folder(directory.toLocalFile());
    const QStringList names = fileNames();
    // Uses up the view: the flags go on first, since they affect what is drawn, and the view is
    // destroyed when write() returns. Leaving out `live` keeps each face's own setting.
    const auto put = [&](std::unique_ptr<QWidget> view, int row, std::optional<bool> live = std::nullopt) {
        snapshot(*view, live);
        write(std::move(view), folder.filePath(names[row]));
    };
    // Used when the caller supplies none. It is declared outside the blocks below, so the
    // reference taken next stays valid for the whole run.
    MemoryUserDefaults ownDefaults;
    UserDefaults& defaults = services.defaults ? *services.defaults : ownDefaults;
    const SettingsPageRegistry ownPages;
    const SettingsPageRegistry& pages = services.pages ? *services.pages : ownPages;
    // Each preview store's faces draw from its own live and utility services
    // (their samples).
    const auto facesOf = [](DockStore& store, DockLiveServices& live, const DockUtilityServices& utilities) {
        // Built from the inside out: session services from the store first, then the live ones,
        // then the utilities.
        return withUtilityServices(utilities, withLiveServices(live, withSessionServices(store)));
    };
    {
        // The store is declared before the services built on it. Locals are destroyed in reverse
        // order, so the services go first and never outlive their store.
        DockStore store(true, std::nullopt, services.store);
        const DockUtilityServices utilities(store, services.utilities);
        DockLiveServices live(store);
        const WidgetServices faces = facesOf(store, live, utilities);
        SettingsNavigation navigation;
        put(framed(new EditorView(store, navigation, true, defaults, pages, nullptr, faces), QSize(1040, 720)), 0);
        put(std::make_unique<WidgetContactSheet>(store, nullptr, faces), 1);
        DockWidget clock = DockWidget::create(WidgetKind::clock);
        clock.width = 90;
        auto surface = std::make_unique<WidgetView>(store, faces, clock, 110, 88);
        surface->setFixedSize(110, 88);
        put(std::move(surface), 2);
        put(std::make_unique<DockPreviewStrip>(store, nullptr, faces), 3);
        DockConfiguration compact = DockConfiguration::compact();
        compact.normalize();
        // Rows 0 to 3 show the store's starting configuration; every later picture in this block,
        // rows 4 to 8, is built over the compact one. Moving a line across this call changes its
        // picture.
        store.setConfiguration(compact);
        put(std::make_unique<DockPreviewStrip>(store, nullptr, faces), 4);
        put(std::make_unique<WidgetDensitySheet>(store, nullptr, faces), 5);
        put(std::make_unique<DockProfilesPopover>(&store, nullptr, [] {}), 6);
        put(std::make_unique<NewWidgetSheet>(store, nullptr, faces), 7);
        put(std::make_unique<WidgetCraftSheet>(store, nullptr, faces), 8, false);
    }
    {
        DockStore store(true, std::nullopt, services.store);
        const DockUtilityServices utilities(store, services.utilities);
        DockLiveServices live(store);
        // Seeded before the sheet is built, so its faces find the sample activity from the start.
        seed(store, live);
        put(std::make_unique<WidgetSoulSheet>(store, nullptr, facesOf(store, live, utilities)), 9, false);
    }
    {
        DockStore store(true, std::nullopt, services.store);
        const DockUtilityServices utilities(store, services.utilities);
        DockLiveServices live(store);
        store.setConfiguration(personalLayout());
        // The running apps and the theme are read from the store while this call is made, so the
        // configuration has to be in place by then.
        put(std::make_unique<DockView>(store, store.runningApps(), store.theme(), nullptr, 1419, false,
                                       nullptr, std::nullopt, std::nullopt, nullptr, facesOf(store, live, utilities)),
            10, false);
    }
}

} // namespace pierlane
