// The entry of the calendar-files module: the application loads it the first
// time the calendar store is asked about (ModuleCalendarStore), so that
// libical is mapped only from then on.

#include "platform/BackendModuleEntries.h"
#include "platform/linux/IcsCalendarStore.h"

#include <type_traits>

extern "C" Q_DECL_EXPORT pierlane::CalendarStore* pierlane_create_calendar_store(const QString& folder,
                                                                                std::function<void()> changed)
{
    auto* store = new pierlane::IcsCalendarStore(folder);
    QObject::connect(store, &pierlane::CalendarStore::changed, store, std::move(changed));
    return store;
}

static_assert(std::is_same_v<decltype(&pierlane_create_calendar_store), pierlane::CalendarFilesModule::StoreFactory>);
