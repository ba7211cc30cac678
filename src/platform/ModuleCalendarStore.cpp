/*
 * Calendar calls are forwarded to a store that store() makes once, on the thread this object
 * belongs to, and then publishes to other threads through m_ready. Until then, or if making it
 * failed, each call gives an empty, undetermined or false answer.
 */
#include "platform/ModuleCalendarStore.h"

#include "platform/BackendModuleEntries.h"
#include "platform/DataFolder.h"

#include <QThread>

namespace pierlane {

ModuleCalendarStore::ModuleCalendarStore(QString folder, QStringList moduleFolders, QObject* parent)
    : CalendarStore(parent)
    , m_folder(std::move(folder))
    , m_module(QString::fromLatin1(CalendarFilesModule::fileName), std::move(moduleFolders))
{
}

ModuleCalendarStore::~ModuleCalendarStore() = default;

std::unique_ptr<ModuleCalendarStore> ModuleCalendarStore::forDataFolder(QStringList moduleFolders)
{
    const std::optional<QString> data = DataFolder::applicationSupport();
    if (!data)
        return nullptr;
    return std::make_unique<ModuleCalendarStore>(*data + QStringLiteral("/Calendars"), std::move(moduleFolders));
}

CalendarStore* ModuleCalendarStore::store()
{
    // The acquire pairs with the release below: a worker that sees the pointer also sees the store
    // fully constructed. The thread test comes before m_tried, which is no atomic and so must not
    // be read on another thread.
    if (CalendarStore* made = m_ready.load(std::memory_order_acquire))
        return made;
    // The rest is the owning thread's alone.
    if (QThread::currentThread() != thread() || m_tried)
        return nullptr;
    // Set before the attempt, so a failed load is not repeated: later calls return null at once.
    m_tried = true;
    if (auto factory = reinterpret_cast<CalendarFilesModule::StoreFactory>(
            m_module.resolve(CalendarFilesModule::storeSymbol))) {
        m_store.reset(factory(m_folder, [this] { emit changed(); }));
        m_ready.store(m_store.get(), std::memory_order_release);
    }
    return m_store.get();
}

CalendarStore::Access ModuleCalendarStore::access(Kind kind)
{
    CalendarStore* real = store();
    return real ? real->access(kind) : Access::undetermined;
}

CalendarStore::AccessAnswer ModuleCalendarStore::requestAccess(Kind kind)
{
    CalendarStore* real = store();
    return real ? real->requestAccess(kind) : AccessAnswer{};
}

CalendarStore::EventFetch ModuleCalendarStore::events(const QDateTime& from, const QDateTime& to)
{
    CalendarStore* real = store();
    return real ? real->events(from, to) : EventFetch{};
}

CalendarStore::ReminderFetch ModuleCalendarStore::incompleteReminders()
{
    CalendarStore* real = store();
    return real ? real->incompleteReminders() : ReminderFetch{};
}

bool ModuleCalendarStore::complete(const QString& calendarItemIdentifier)
{
    CalendarStore* real = store();
    return real && real->complete(calendarItemIdentifier);
}

void ModuleCalendarStore::interruptReads()
{
    // Reads m_ready rather than calling store(), so that an interrupt never loads the module;
    // without a store no read is under way.
    if (CalendarStore* real = m_ready.load(std::memory_order_acquire))
        real->interruptReads();
}

} // namespace pierlane
