#include "dock/model/AppOpenRequests.h"

#include "foundation/StandardizedPath.h"

namespace pierlane {

std::optional<QUuid> AppOpenRequests::begin(const QString& path, double now, double interval)
{
    const QString key = standardizedPath(path);
    const auto existing = requests.constFind(key);
    if (existing != requests.cend() && (existing->pending || now - existing->started <= interval))
        return std::nullopt;

    // A pending request is never dropped: it stays until its completion.
    requests.removeIf([&](const QHash<QString, Request>::iterator& entry) {
        return !(entry->pending || interval >= now - entry->started);
    });

    const QUuid token = QUuid::createUuid();
    requests.insert(key, Request{token, now, true});
    return token;
}

bool AppOpenRequests::finish(const QString& path, const QUuid& token, bool failed)
{
    const QString key = standardizedPath(path);
    const auto entry = requests.find(key);
    if (entry == requests.end() || entry->token != token)
        return false;
    if (failed)
        requests.erase(entry);
    else
        entry->pending = false;
    return true;
}

} // namespace pierlane
