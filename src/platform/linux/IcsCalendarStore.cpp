/*
 * Serves events and reminders straight from a folder of iCalendar files, with no cache: a read
 * lists the files, parses them one by one with libical and frees each tree before the next. Events
 * are grouped by UID and handed to IcsOccurrences, which expands and bounds them; to-dos are
 * filtered and copied out here. Completing a reminder finds it again by the same identifier, edits
 * the parsed tree and replaces the whole file. A file watcher feeds a short timer, which rebuilds
 * the watched set and then emits changed(). The interruption counter is atomic, so a running read
 * of events can be stopped from another thread.
 */
#include "platform/linux/IcsCalendarStore.h"

#include "platform/linux/IcsOccurrences.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QHash>
#include <QThread>

#include <libical/ical.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pierlane {

namespace {

// Owns one parsed component tree.
struct IcsComponentHandle {
    icalcomponent* component = nullptr;
    explicit IcsComponentHandle(icalcomponent* c) : component(c) {}
    ~IcsComponentHandle()
    {
        if (component)
            icalcomponent_free(component);
    }
    // A copy would free the same tree twice, so the handle stays the single owner.
    IcsComponentHandle(const IcsComponentHandle&) = delete;
    IcsComponentHandle& operator=(const IcsComponentHandle&) = delete;
};

// Component pointers taken from `root` are borrowed: they are valid only while this struct lives,
// so callers finish with them before going on to the next file.
struct IcsParsedFile {
    QString path;
    std::unique_ptr<IcsComponentHandle> root; // a VCALENDAR
};

// Every .ics file of the folder and of its direct subfolders, in name order.
QStringList icsFilesIn(const QString& folder)
{
    // A missing folder lists nothing, so callers need no check of their own. Hidden files are
    // included, but hidden subfolders are not.
    QStringList files;
    const QDir root(folder);
    const QStringList filters{QStringLiteral("*.ics")};
    for (const QString& name : root.entryList(filters, QDir::Files | QDir::Hidden, QDir::Name))
        files << root.filePath(name);
    for (const QString& sub : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QDir calendar(root.filePath(sub));
        for (const QString& name : calendar.entryList(filters, QDir::Files | QDir::Hidden, QDir::Name))
            files << calendar.filePath(name);
    }
    return files;
}

// Reads and parses one file. On failure `problem` says why, naming the file.
std::optional<IcsParsedFile> icsParseFile(const QString& path, QString* problem)
{
    const QString name = QFileInfo(path).fileName();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *problem = QStringLiteral("Could not read “%1”: %2").arg(name, file.errorString());
        return std::nullopt;
    }
    // Checked before readAll(), so an oversized file never reaches memory. A file of exactly 32
    // MiB still passes.
    if (file.size() > IcsCalendarStore::maximumFileSize) {
        *problem = QStringLiteral("Could not read “%1”: the file is too large").arg(name);
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    // The parser takes a C string and would stop at the first NUL. The rest would be missing from
    // the tree, and complete() would then write the shortened calendar back.
    if (bytes.contains('\0')) {
        *problem = QStringLiteral("Could not read “%1”: not a calendar file").arg(name);
        return std::nullopt;
    }
    icalcomponent* parsed = icalparser_parse_string(bytes.constData());
    // libical wraps several top-level components in a root of another kind, so a file holding two
    // calendars is refused here as well. The tree has no owner yet and must be freed by hand.
    if (!parsed || icalcomponent_isa(parsed) != ICAL_VCALENDAR_COMPONENT) {
        if (parsed)
            icalcomponent_free(parsed);
        *problem = QStringLiteral("Could not read “%1”: not a calendar file").arg(name);
        return std::nullopt;
    }
    return IcsParsedFile{path, std::make_unique<IcsComponentHandle>(parsed)};
}

// Gives the due time as wall-clock parts. A date leaves the time and zone parts as they were
// constructed, and a floating time gets hours but no zone, so the two can be told apart from a
// zoned time.
std::optional<CalendarDateComponents> icsDue(icalcomponent* todo)
{
    icalproperty* property = icalcomponent_get_first_property(todo, ICAL_DUE_PROPERTY);
    if (!property)
        return std::nullopt;
    const icaltimetype due = icalproperty_get_due(property);
    if (icaltime_is_null_time(due))
        return std::nullopt;
    CalendarDateComponents parts;
    parts.year = due.year;
    parts.month = due.month;
    parts.day = due.day;
    if (due.is_date)
        return parts;
    parts.hour = due.hour;
    parts.minute = due.minute;
    parts.second = due.second;
    if (icaltime_is_utc(due)) {
        parts.timeZone = QTimeZone::utc();
    } else if (due.zone) {
        // The location is a plain zone name such as Europe/Berlin, which QTimeZone can look up.
        // The TZID may be a label made up by the writing program, so it is the second choice.
        const QTimeZone zone(QByteArray(icaltimezone_get_location(const_cast<icaltimezone*>(due.zone))
                                            ? icaltimezone_get_location(const_cast<icaltimezone*>(due.zone))
                                            : icaltimezone_get_tzid(const_cast<icaltimezone*>(due.zone))));
        if (zone.isValid()) {
            parts.timeZone = zone;
        } else {
            // A zone of the file's own making: keep the instant, in UTC.
            const icaltimetype utc = icaltime_convert_to_zone(due, icaltimezone_get_utc_timezone());
            parts = {utc.year, utc.month, utc.day, utc.hour, utc.minute, utc.second, QTimeZone::utc()};
        }
    }
    return parts;
}

// Programs mark a finished to-do in different ways, so either the status or a completion time is
// enough. A cancelled to-do counts as done too.
bool icsTodoDone(icalcomponent* todo)
{
    const icalproperty_status status = icalcomponent_get_status(todo);
    return status == ICAL_STATUS_COMPLETED || status == ICAL_STATUS_CANCELLED
           || icsHasProperty(todo, ICAL_COMPLETED_PROPERTY);
}

// `index` counts the components of one kind in file order from 0, so the third to-do without a UID
// in tasks.ics is "tasks.ics#2". incompleteReminders() and complete() must count alike, skipped
// items included, or an identifier would lead to another item.
QString icsUid(icalcomponent* component, const QString& path, int index)
{
    const char* uid = icalcomponent_get_uid(component);
    if (uid && *uid)
        return QString::fromUtf8(uid);
    // Without a UID the item is known by its place.
    return QFileInfo(path).fileName() + QLatin1Char('#') + QString::number(index);
}

// Writes `bytes` in place of `path` so that the file is always either the old
// or the new whole: a new file in the same folder, synced, renamed over.
bool icsReplaceFile(const QString& path, const QByteArray& bytes)
{
    const QByteArray target = QFile::encodeName(path);
    struct stat old {};
    if (::lstat(target.constData(), &old) != 0 || !S_ISREG(old.st_mode))
        return false; // only plain files; a link is left as it is
    const QFileInfo info(path);
    // The same folder keeps the rename within one file system, where it is atomic. The random
    // suffix comes after ".ics", so a half-written file does not match the "*.ics" filter of a
    // read going on meanwhile.
    QByteArray temporary = QFile::encodeName(info.absolutePath() + QStringLiteral("/.") + info.fileName()
                                             + QStringLiteral(".XXXXXX"));
    // mkstemp() fills in the X's in place, so `temporary` holds the real name for the rename and
    // unlink below.
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return false;
    // mkstemp() creates the file for its owner alone; the old file's permission bits are carried
    // over.
    bool ok = ::fchmod(fd, old.st_mode & 07777) == 0;
    qsizetype written = 0;
    // write() may take only part of the bytes, so the loop goes on from `written`. A signal before
    // anything was written is retried; a result of 0 counts as failure, as it could otherwise
    // repeat for ever.
    while (ok && written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        written += n;
    }
    // The contents must reach the disk before the rename, or a power cut could leave the final
    // name on an incomplete file.
    ok = ok && ::fsync(fd) == 0;
    // close() stands first so that it runs even after an earlier failure; a late write error it
    // reports also stops the rename.
    ok = (::close(fd) == 0) && ok;
    if (ok)
        ok = ::rename(temporary.constData(), target.constData()) == 0;
    if (!ok) {
        ::unlink(temporary.constData());
        return false;
    }
    // Make the rename itself durable.
    const int folder = ::open(QFile::encodeName(info.absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    // The new file is already in place, so a folder that cannot be synced does not turn the result
    // into a failure.
    return true;
}

// Leaves exactly one property of this kind, whatever the file held. The first one is asked for
// anew each round because removing a property upsets libical's iteration, and a removed property
// belongs to the caller, who must free it.
void icsSetUtcNow(icalcomponent* todo, icalproperty_kind kind, icaltimetype now)
{
    for (icalproperty* old = icalcomponent_get_first_property(todo, kind); old;
         old = icalcomponent_get_first_property(todo, kind)) {
        icalcomponent_remove_property(todo, old);
        icalproperty_free(old);
    }
    icalproperty* property = icalproperty_new(kind);
    icalproperty_set_value(property, icalvalue_new_datetime(now));
    icalcomponent_add_property(todo, property);
}

} // namespace

IcsCalendarStore::IcsCalendarStore(QString folder, QObject* parent)
    : IcsCalendarStore(std::move(folder), IcsReadLimits{}, parent)
{
}

IcsCalendarStore::IcsCalendarStore(QString folder, IcsReadLimits limits, QObject* parent)
    : CalendarStore(parent)
    , m_folder(QDir::cleanPath(std::move(folder)))
    , m_limits(limits)
{
    // Each signal from the watcher starts the 50 ms over, so a burst of file changes ends in one
    // rebuild and one changed(), 50 ms after the last of them.
    m_rewatch.setSingleShot(true);
    m_rewatch.setInterval(50);
    connect(&m_rewatch, &QTimer::timeout, this, [this] {
        watch();
        emit changed();
    });
    watch();
}

IcsCalendarStore::~IcsCalendarStore() = default;

void IcsCalendarStore::watch()
{
    // Files and calendars come and go, so the watched set is rebuilt.
    if (m_watcher) {
        m_watcher->deleteLater();
        m_watcher = nullptr;
    }
    // Without a folder there is nothing to watch; requestAccess() calls this again once it has
    // created one.
    if (!QFileInfo(m_folder).isDir())
        return;
    // Folders report files that come and go, the files themselves report edits in place. Qt stops
    // watching a file that is removed or renamed over, as icsReplaceFile() does, which is why the
    // set cannot simply be kept.
    QStringList paths{m_folder};
    const QDir root(m_folder);
    for (const QString& sub : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        paths << root.filePath(sub);
    paths << icsFilesIn(m_folder);
    m_watcher = new QFileSystemWatcher(paths, this);
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, &m_rewatch, qOverload<>(&QTimer::start));
    connect(m_watcher, &QFileSystemWatcher::fileChanged, &m_rewatch, qOverload<>(&QTimer::start));
}

CalendarStore::Access IcsCalendarStore::access(Kind)
{
    // Events and reminders live in the same folder.
    const QByteArray path = QFile::encodeName(m_folder);
    // lstat() looks at the entry itself, so a link that leads nowhere is there but cannot be
    // opened: blocked, not undetermined. Otherwise requestAccess() would try to create a folder
    // where the link stands.
    struct stat entry {};
    if (::lstat(path.constData(), &entry) != 0)
        return errno == ENOENT || errno == ENOTDIR ? Access::undetermined : Access::blocked;
    DIR* folder = ::opendir(path.constData());
    if (!folder)
        return Access::blocked;
    ::closedir(folder);
    return Access::full;
}

CalendarStore::AccessAnswer IcsCalendarStore::requestAccess(Kind kind)
{
    switch (access(kind)) {
    case Access::full: return {true, std::nullopt};
    case Access::blocked: return {false, std::nullopt};
    case Access::undetermined: break;
    }
    // Reached only when nothing is there yet, so the permissions below are never forced on a
    // folder that already existed.
    if (!QDir().mkpath(m_folder))
        return {false, QStringLiteral("Could not create the calendar folder “%1”").arg(m_folder)};
    QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The request may come from a worker thread, which has no event loop: the
    // watcher belongs with the store, on the thread that owns it.
    if (QThread::currentThread() == thread())
        watch();
    else
        QMetaObject::invokeMethod(this, [this] { watch(); }, Qt::QueuedConnection);
    // Asked again instead of assumed, so the answer reflects whether the new folder can really be
    // listed.
    return {access(kind) == Access::full, std::nullopt};
}

CalendarStore::EventFetch IcsCalendarStore::events(const QDateTime& from, const QDateTime& to)
{
    EventFetch fetch;
    // The read compares the counter with this starting value. Unlike a flag, it needs no reset:
    // one increment ends the reads under way, and a read that starts later takes the new value and
    // runs on.
    const quint64 interruptions = m_interruptions.load();
    IcsOccurrences occurrences(from, to, m_limits, [this, interruptions] { return m_interruptions.load() != interruptions; });
    for (const QString& path : icsFilesIn(m_folder)) {
        // Only an interruption ends the loop. When the time or step budget is spent, the remaining
        // files are still parsed so that their events can be counted as left out.
        if (occurrences.interrupted())
            break;
        QString problem;
        std::optional<IcsParsedFile> file = icsParseFile(path, &problem);
        if (!file) {
            fetch.problems << problem;
            continue;
        }
        icalcomponent* root = file->root->component;
        // Group the file's events by UID: one master, any moved instances.
        struct Group {
            icalcomponent* master = nullptr;
            std::vector<icalcomponent*> overrides;
        };
        // The vector keeps the order of the file; the hash holds positions, not pointers, because
        // the vector moves its groups as it grows.
        std::vector<std::pair<QString, Group>> groups;
        QHash<QString, size_t> byUid;
        int index = 0;
        for (icalcomponent* event = icalcomponent_get_first_component(root, ICAL_VEVENT_COMPONENT); event;
             event = icalcomponent_get_next_component(root, ICAL_VEVENT_COMPONENT), ++index) {
            const QString uid = icsUid(event, path, index);
            auto found = byUid.constFind(uid);
            if (found == byUid.constEnd()) {
                found = byUid.insert(uid, groups.size());
                groups.emplace_back(uid, Group{});
            }
            Group& group = groups[*found].second;
            // A moved instance may come before its master or have none in the file, so `master`
            // can still be null when the group is passed on. Of several masters with one UID, the
            // first is taken.
            if (icsHasProperty(event, ICAL_RECURRENCEID_PROPERTY))
                group.overrides.push_back(event);
            else if (!group.master)
                group.master = event;
        }
        const QString name = QFileInfo(path).fileName();
        // The groups point into this file's tree, so they are expanded before `file` goes out of
        // scope.
        for (const auto& [uid, group] : groups)
            occurrences.addEvent(group.master, group.overrides, uid, name);
    }
    // This has to come first: takeEvents() makes the last cut to the maximum, which can leave out
    // more events, and the two calls below report those.
    fetch.events = occurrences.takeEvents();
    fetch.problems << occurrences.problems();
    fetch.omittedEvents = occurrences.omittedEvents();
    return fetch;
}

void IcsCalendarStore::interruptReads()
{
    ++m_interruptions;
}

CalendarStore::ReminderFetch IcsCalendarStore::incompleteReminders()
{
    ReminderFetch fetch;
    for (const QString& path : icsFilesIn(m_folder)) {
        QString problem;
        std::optional<IcsParsedFile> file = icsParseFile(path, &problem);
        if (!file) {
            fetch.problems << problem;
            continue;
        }
        icalcomponent* root = file->root->component;
        int index = 0;
        for (icalcomponent* todo = icalcomponent_get_first_component(root, ICAL_VTODO_COMPONENT); todo;
             todo = icalcomponent_get_next_component(root, ICAL_VTODO_COMPONENT), ++index) {
            // A moved instance of a repeating to-do is not a reminder of its own.
            if (icsHasProperty(todo, ICAL_RECURRENCEID_PROPERTY) || icsTodoDone(todo))
                continue;
            Reminder reminder;
            reminder.calendarItemIdentifier = icsUid(todo, path, index);
            if (icsHasProperty(todo, ICAL_SUMMARY_PROPERTY))
                reminder.title = icsText(icalcomponent_get_summary(todo));
            reminder.dueDateComponents = icsDue(todo);
            // Values outside iCalendar's range of 0 to 9 are clamped: 12 becomes 9, -1 becomes 0.
            if (icalproperty* priority = icalcomponent_get_first_property(todo, ICAL_PRIORITY_PROPERTY))
                reminder.priority = qBound(0, icalproperty_get_priority(priority), 9);
            fetch.reminders.push_back(std::move(reminder));
        }
    }
    return fetch;
}

// Completes the first open to-do with this identifier, in the same file order as
// incompleteReminders(). Returns true only once the file has been replaced; an unknown identifier,
// or one already done, gives false and writes nothing.
bool IcsCalendarStore::complete(const QString& calendarItemIdentifier)
{
    if (access(Kind::reminders) != Access::full)
        return false;
    for (const QString& path : icsFilesIn(m_folder)) {
        QString problem;
        std::optional<IcsParsedFile> file = icsParseFile(path, &problem);
        if (!file)
            continue; // never written: it could not be read whole
        icalcomponent* root = file->root->component;
        icalcomponent* found = nullptr;
        int index = 0;
        for (icalcomponent* todo = icalcomponent_get_first_component(root, ICAL_VTODO_COMPONENT); todo;
             todo = icalcomponent_get_next_component(root, ICAL_VTODO_COMPONENT), ++index) {
            // Items may share a UID; the open one is the reminder shown.
            if (!icsHasProperty(todo, ICAL_RECURRENCEID_PROPERTY) && !icsTodoDone(todo)
                && icsUid(todo, path, index) == calendarItemIdentifier) {
                found = todo;
                break;
            }
        }
        if (!found)
            continue;
        // A file the parser had to repair would lose what it could not read.
        if (icalcomponent_count_errors(root) > 0)
            return false;
        // Taken once, so that the three stamps below agree to the second.
        const icaltimetype now = icaltime_current_time_with_zone(icaltimezone_get_utc_timezone());
        icalcomponent_set_status(found, ICAL_STATUS_COMPLETED);
        icsSetUtcNow(found, ICAL_COMPLETED_PROPERTY, now);
        icsSetUtcNow(found, ICAL_LASTMODIFIED_PROPERTY, now);
        icsSetUtcNow(found, ICAL_DTSTAMP_PROPERTY, now);
        for (icalproperty* old = icalcomponent_get_first_property(found, ICAL_PERCENTCOMPLETE_PROPERTY); old;
             old = icalcomponent_get_first_property(found, ICAL_PERCENTCOMPLETE_PROPERTY)) {
            icalcomponent_remove_property(found, old);
            icalproperty_free(old);
        }
        icalcomponent_add_property(found, icalproperty_new_percentcomplete(100));
        // The _r variant returns a buffer that the caller owns; it is copied into `bytes` and
        // released with free().
        char* text = icalcomponent_as_ical_string_r(root);
        if (!text)
            return false;
        const QByteArray bytes(text);
        std::free(text);
        return icsReplaceFile(path, bytes);
    }
    return false;
}

} // namespace pierlane
