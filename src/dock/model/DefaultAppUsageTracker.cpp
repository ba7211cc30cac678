#include "dock/model/DefaultAppUsageTracker.h"

#include "foundation/Json.h"
#include "foundation/MonotonicClock.h"
#include "platform/UserDefaults.h"

#include <QDateTime>
#include <QPointer>

#include <limits>

namespace pierlane {

namespace {

// Seconds from the Unix epoch to 2001-01-01T00:00:00Z, the reference date of
// stored usage times.
constexpr double referenceDateOffset = 978307200;

double currentDate()
{
    return QDateTime::currentMSecsSinceEpoch() / 1000.0 - referenceDateOffset;
}

} // namespace

DefaultAppUsageTracker::DefaultAppUsageTracker(UserDefaults* defaults, std::function<double()> uptime,
                                               std::function<double()> date,
                                               std::function<void(std::optional<QByteArray>)> write)
    : m_lastWrite(-std::numeric_limits<double>::infinity())
    , m_uptime(uptime ? std::move(uptime) : monotonicSeconds)
    , m_date(date ? std::move(date) : currentDate)
{
    if (write) {
        m_write = std::move(write);
    } else {
        QPointer<UserDefaults> store(defaults);
        m_write = [store](std::optional<QByteArray> data) {
            if (!store)
                return;
            if (data)
                store->setValue(defaultsKey, *data);
            else
                store->remove(defaultsKey);
        };
    }

    QMap<QString, DefaultAppUsage::Record> records;
    if (defaults) {
        const std::optional<QByteArray> stored = defaults->dataValue(defaultsKey);
        if (stored && stored->size() <= maximumStoredBytes) {
            try {
                records = DefaultAppUsage::decodeRecords(*stored);
            } catch (const JsonDecodeError&) {
                // A damaged value is ignored: the tracker starts empty.
                records.clear();
            }
        }
    }
    m_usage = DefaultAppUsage(records, m_date());
}

} // namespace pierlane
