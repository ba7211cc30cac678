// The faces of the live data: the clock, the weather, the music player, the
// focus timer, the next event and the reminders. A preview store draws the
// still sample faces of the weather, the music, the event and the reminders.
#include "widgets/WidgetKindRegistry.h"

#include "dock/model/DockStore.h"
#include "foundation/ClockPattern.h"
#include "music/NowPlayingService.h"
#include "platform/UserDefaults.h"
#include "widgets/ClockWidget.h"
#include "widgets/FocusWidget.h"
#include "widgets/LiveCalendarWidget.h"
#include "widgets/LiveMediaWidget.h"
#include "widgets/LiveRemindersWidget.h"
#include "widgets/MediaWidget.h"
#include "widgets/RemindersWidget.h"
#include "widgets/WeatherWidget.h"
#include "widgets/WidgetContextMenu.h"
#include "widgets/kit/SettingsPage.h"
#include "widgets/live/CalendarService.h"
#include "widgets/live/FocusService.h"
#include "widgets/live/WeatherService.h"
#include "widgets/live/views/FocusDetails.h"

#include <QDateTime>
#include <QLocale>
#include <QPointer>

#include <array>

namespace pierlane {

namespace LiveKinds {

using namespace WidgetDetails;

// Needs no service, so a sample and a live dock get the same face. Mouse events pass through it to
// the widget beneath.
WidgetFaceView clock(const WidgetFaceInputs& in)
{
    auto* clock = new ClockWidget(in.face.metrics->width, in.face.metrics->height, in.parent);
    clock->setAttribute(Qt::WA_TransparentForMouseEvents);
    // On the dock a tick within the minute is drawn over the kept picture of
    // the dock beneath, without composing the dock's layers again.
    clock->setDrawsTicksInPlace(true);
    clock->setEnvironment(in.environment);
    return faceFollowingEnvironment(clock);
}

// The date and time as they were when the panel opened.
WidgetDetailsContent clockDetails(const WidgetDetailsContext&)
{
    // Date and time come from a single reading, so a panel opened at midnight cannot pair the old
    // day with the new time.
    const QDateTime now = QDateTime::currentDateTime();
    const QLocale locale = QLocale::system();
    return {textItem(locale.toString(now.date(), QLocale::LongFormat) + QLatin1Char(' ')
                     + ClockPattern::hourMinuteText(now.time(), locale))};
}

WidgetFaceView weather(const WidgetFaceInputs& in)
{
    // The sample is settled before the service is looked at, so a preview store gets its face even
    // when no weather service exists. The live face needs the service and is otherwise left empty.
    if (in.face.sample) {
        auto* sample = new WeatherWidget(*in.face.metrics, in.parent);
        sample->setEnvironment(in.environment);
        return faceFollowingEnvironment(sample);
    }
    if (!in.services.weather)
        return {};
    // The callback outlives this call, so it captures the store's address rather than the inputs.
    // The store must therefore outlive the face.
    DockStore* store = &in.store;
    auto* live = new LiveWeatherWidget(
        *in.services.weather, *in.face.metrics,
        [store] {
            // Looked up when the callback runs, so a handler set after the face was built still
            // works and an unset one is passed over.
            if (store->showSettings)
                store->showSettings(SettingsPage::permissions);
        },
        in.parent);
    live->setEnvironment(in.environment);
    return faceFollowingEnvironment(live);
}

WidgetDetailsContent weatherDetails(const WidgetDetailsContext& context)
{
    // There is no early return here: without a service the description still appears, and its
    // button does nothing.
    const QPointer<WeatherService> weather(context.services.weather);
    return {descriptionItem(QStringLiteral(
                "Weather by Open-Meteo. Connecting uses the location set in Permissions and sends approximate "
                "coordinates to retrieve current conditions.")),
            buttonItem(QStringLiteral("Connect / refresh weather"), [weather] {
                if (weather)
                    weather->connect();
            })};
}

WidgetFaceView music(const WidgetFaceInputs& in)
{
    // The sample reads from the store and needs neither service; the live face needs both the
    // now-playing service and the notifications.
    if (in.face.sample) {
        auto* sample = new MediaWidget(in.store, *in.face.metrics, in.width, in.parent);
        sample->setEnvironment(in.environment);
        return faceFollowingEnvironment(sample);
    }
    // Without the now-playing service there is nothing to show but the
    // stand-in.
    if (!in.services.nowPlaying || !in.services.notifications)
        return WidgetFaceView();
    // The hold callback keeps a copy of the widget's id but a reference to the store, so the store
    // has to outlive the face while the inputs need not.
    auto* media = new LiveMediaWidget(in.services.nowPlaying, *in.services.notifications, *in.face.metrics, in.width,
                                      // By value: the face may let go while the frame is
                                      // being torn down.
                                      [&store = in.store, id = in.widget.id](bool active) {
                                          WidgetContent::hold(store, id, active);
                                      },
                                      in.parent);
    media->setEnvironment(in.environment);
    WidgetFaceView face = faceFollowingEnvironment(media);
    // Lets the owner change the width of the existing face, which folds or unfolds the skip
    // buttons without building a new one. The function holds a plain pointer and may be called
    // only while the face exists.
    face.setWidth = [media](double width) { media->setWidgetWidth(width); };
    return face;
}

WidgetDetailsContent musicDetails(const WidgetDetailsContext& context)
{
    const QPointer<NowPlayingService> service(context.services.nowPlaying);
    if (!service)
        return {};
    // The status is read once, when the content is made; it does not follow later changes by
    // itself.
    return {statusItem(service->status()), buttonItem(QStringLiteral("Reconnect"), [service] {
                // Checked again at the click, because the service may have gone since the panel
                // was filled.
                if (!service)
                    return;
                // Stopping comes first so that start() begins a new connection instead of meeting
                // one still running.
                service->stop(false);
                service->start();
            })};
}

// Music mode, the album colours and the music settings.
void musicMenu(const WidgetMenuContext& context)
{
    QPointer<DockStore> store = &context.store;
    UserDefaults& preferences = context.preferences;
    WidgetContextMenu::addItem(context.menu,
                               context.store.musicMode() ? QStringLiteral("Exit Music Mode")
                                                         : QStringLiteral("Enter Music Mode"),
                               [store] {
                                   if (!store)
                                       return;
                                   // The new mode is worked out from the store at the click, not
                                   // from the label chosen when the menu was filled. The services
                                   // are synced after the change so that they see the new mode.
                                   store->setMusicMode(!store->musicMode());
                                   store->syncServices();
                               });
    const bool ambient = WidgetContextMenu::albumAmbientEnabled(preferences);
    WidgetContextMenu::addItem(context.menu,
                               ambient ? QStringLiteral("Turn Off Album Colours") : QStringLiteral("Turn On Album Colours"),
                               [&preferences] {
                                   // Reads the setting afresh for the same reason. The preferences
                                   // are held by reference and must outlive the menu.
                                   preferences.setValue(WidgetContextMenu::albumAmbientKey,
                                                        !WidgetContextMenu::albumAmbientEnabled(preferences));
                               });
    WidgetContextMenu::addItem(context.menu, QStringLiteral("Music settings\u2026"), [store] {
        if (store && store->showSettings)
            store->showSettings(SettingsPage::music);
    });
    // Closes the group, setting these three items apart from whatever is added after them.
    context.menu.addSeparator();
}

WidgetFaceView focus(const WidgetFaceInputs& in)
{
    // Focus has no separate sample face, so even a sample needs the focus service here.
    if (!in.services.focus)
        return {};
    auto* focus = new FocusWidget(in.store, *in.services.focus, in.face.metrics->height, in.width, in.parent);
    focus->setEnvironment(in.environment);
    return faceFollowingEnvironment(focus);
}

WidgetDetailsContent focusDetails(const WidgetDetailsContext& context)
{
    const QPointer<FocusService> focus(context.services.focus);
    // Hands over a function instead of a finished view: the panel supplies the parent when it
    // builds the view. The guarded pointer is read at that moment and may be null by then.
    return {viewItem([focus](QWidget* parent) -> QWidget* { return new FocusDetails(focus, parent); })};
}

WidgetFaceView calendar(const WidgetFaceInputs& in)
{
    // One class draws both cases, so only a live face without a service is turned away.
    if (!in.face.sample && !in.services.calendar)
        return {};
    // A sample gets a null service even when one is present, so a preview does not show the user's
    // own events.
    auto* calendar = new LiveCalendarWidget(in.face.sample ? nullptr : in.services.calendar, *in.face.metrics,
                                            in.face.sample, in.parent);
    calendar->setEnvironment(in.environment);
    return faceFollowingEnvironment(calendar);
}

WidgetDetailsContent calendarDetails(const WidgetDetailsContext& context)
{
    const QPointer<CalendarService> calendar(context.services.calendar);
    if (!calendar)
        return {};
    // The status text is fixed when the panel is filled, while the button checks the service again
    // at the click.
    return {statusItem(calendar->calendarStatus()), buttonItem(QStringLiteral("Connect Calendar"), [calendar] {
                if (calendar)
                    calendar->connectCalendar();
            })};
}

WidgetFaceView reminders(const WidgetFaceInputs& in)
{
    // Unlike the calendar, a sample here is a different class, fed by the store instead of a
    // service.
    if (in.face.sample) {
        auto* sample = new RemindersWidget(in.store, *in.face.metrics, in.parent);
        sample->setEnvironment(in.environment);
        return faceFollowingEnvironment(sample);
    }
    // Reminders come from the calendar service; there is no service of their own to check.
    if (!in.services.calendar)
        return {};
    auto* reminders = new LiveRemindersWidget(in.services.calendar, *in.face.metrics, in.parent);
    reminders->setEnvironment(in.environment);
    return faceFollowingEnvironment(reminders);
}

WidgetDetailsContent remindersDetails(const WidgetDetailsContext& context)
{
    const QPointer<CalendarService> calendar(context.services.calendar);
    if (!calendar)
        return {};
    // Shares its service with the calendar panel but uses the reminders' own status and connect
    // call, since access to the two is asked for separately.
    return {statusItem(calendar->reminderStatus()), buttonItem(QStringLiteral("Connect Apple Reminders"), [calendar] {
                if (calendar)
                    calendar->connectReminders();
            })};
}

// The table is a compile-time constant, so its builders are plain functions without captured
// state. Designated initializers must keep the order in which the fields are declared, and a field
// left out takes its default. A new live kind needs a row here to be found by liveWidgetKinds().
constexpr std::array rows{
    WidgetKindRow{WidgetKind::clock,
                  {.face = "ClockWidget", .build = clock, .details = clockDetails, .displayOnly = true}},
    WidgetKindRow{WidgetKind::weather,
                  {.face = "LiveWeatherWidget",
                   .sampleFace = "WeatherWidget",
                   .build = weather,
                   .details = weatherDetails,
                   .ambientWash = false}},
    WidgetKindRow{WidgetKind::music,
                  {.face = "LiveMediaWidget",
                   .sampleFace = "MediaWidget",
                   .build = music,
                   .details = musicDetails,
                   .ambientWash = false,
                   .albumGlow = true,
                   .menu = musicMenu}},
    WidgetKindRow{WidgetKind::focus, {.face = "FocusWidget", .build = focus, .details = focusDetails}},
    WidgetKindRow{WidgetKind::calendar,
                  {.face = "LiveCalendarWidget", .sampleFace = "CalendarWidget", .build = calendar,
                   .details = calendarDetails}},
    WidgetKindRow{WidgetKind::reminders,
                  {.face = "LiveRemindersWidget", .sampleFace = "RemindersWidget", .build = reminders,
                   .details = remindersDetails}},
};

} // namespace LiveKinds

// Searches this table alone; the system-figure kinds, such as cpu and battery, have no row in it.
const WidgetKindRegistration* liveWidgetKinds(WidgetKind kind) { return findWidgetKind(LiveKinds::rows, kind); }

} // namespace pierlane
