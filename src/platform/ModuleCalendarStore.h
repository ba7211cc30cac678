#pragma once

// The calendar store on iCalendar files through the calendar-files module
// (BackendModuleEntries.h): libical is mapped only once the store is first
// asked about, never by a process that shows no calendar.
//
// The module is loaded and the store made by the first call on the thread
// that owns this object (the main thread), where the store's folder watch
// has to live; the calendar service always asks access() there before it
// reads on its worker. A call that reaches another thread before that finds
// no store yet: no items, nothing completed, access not granted. A module
// that cannot be loaded answers the same from then on, and access() is
// undetermined. `changed` follows the store's own.

#include "platform/BackendModule.h"
#include "platform/CalendarStore.h"

#include <QStringList>

#include <atomic>
#include <memory>

namespace pierlane {

class ModuleCalendarStore final : public CalendarStore {
    Q_OBJECT
public:
    // `folder` is the store's folder itself. Empty `moduleFolders`: the
    // running executable's folder.
    explicit ModuleCalendarStore(QString folder, QStringList moduleFolders = {}, QObject* parent = nullptr);
    ~ModuleCalendarStore() override;

    // The store in the per-user data folder ("Calendars" in it), or nothing
    // without one.
    static std::unique_ptr<ModuleCalendarStore> forDataFolder(QStringList moduleFolders = {});

    QString folder() const { return m_folder; }

    Access access(Kind kind) override;
    AccessAnswer requestAccess(Kind kind) override;
    EventFetch events(const QDateTime& from, const QDateTime& to) override;
    ReminderFetch incompleteReminders() override;
    bool complete(const QString& calendarItemIdentifier) override;
    void interruptReads() override;

    // Whether the module's store is there (for checks that nothing is mapped
    // before the store is asked about).
    bool isLoaded() const { return m_ready.load() != nullptr; }

private:
    // The module's store, made here on the owning thread's first call;
    // nothing elsewhere before that, or without the module.
    CalendarStore* store();

    const QString m_folder;
    BackendModule m_module;
    std::unique_ptr<CalendarStore> m_store;
    std::atomic<CalendarStore*> m_ready = nullptr;
    bool m_tried = false;
};

} // namespace pierlane
