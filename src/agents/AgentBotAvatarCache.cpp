#include "agents/AgentBotAvatarCache.h"

#include <QMetaObject>
#include <QtEndian>

#include <atomic>
#include <cstring>

namespace pierlane {

namespace {

bool isHexDigitOfAnyWidth(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F')
        // Full-width forms: U+FF10-FF19, U+FF21-FF26, U+FF41-FF46.
        || (u >= 0xFF10 && u <= 0xFF19) || (u >= 0xFF21 && u <= 0xFF26) || (u >= 0xFF41 && u <= 0xFF46);
}

quint32 bigEndian32(const QByteArray& data, qsizetype at)
{
    return qFromBigEndian<quint32>(reinterpret_cast<const uchar*>(data.constData() + at));
}

} // namespace

AgentBotAvatarCache::AgentBotAvatarCache(int capacity, Clock now, Loader loader)
    : m_capacity(capacity)
    , m_now(now ? std::move(now) : Clock([] { return QDateTime::currentDateTimeUtc(); }))
    , m_loader(std::move(loader))
    , m_home(std::make_unique<QObject>())
{
}

AgentBotAvatarCache::~AgentBotAvatarCache() = default;

bool AgentBotAvatarCache::isKey(const QString& key)
{
    if (key.size() != 64)
        return false;
    for (QChar c : key) {
        if (!isHexDigitOfAnyWidth(c))
            return false;
    }
    return true;
}

bool AgentBotAvatarCache::isPNG(const QByteArray& data)
{
    static constexpr char signature[] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1A', '\n'};
    if (data.size() < minimumPictureBytes || data.size() > maximumPictureBytes)
        return false;
    if (std::memcmp(data.constData(), signature, sizeof signature) != 0)
        return false;
    if (std::memcmp(data.constData() + 12, "IHDR", 4) != 0)
        return false;
    // Animated pictures are refused wherever their control chunk stands.
    if (data.contains("acTL"))
        return false;
    const quint32 width = bigEndian32(data, 16);
    const quint32 height = bigEndian32(data, 20);
    return width >= 1 && width <= maximumPictureSide && height >= 1 && height <= maximumPictureSide;
}

void AgentBotAvatarCache::avatar(const QString& key, QObject* caller, Answer answer)
{
    // A malformed key costs no lookup and never reaches the loader.
    if (!isKey(key)) {
        answer(std::nullopt);
        return;
    }
    const auto found = m_entries.constFind(key);
    // An expired entry stays until it is replaced or trimmed.
    if (found != m_entries.constEnd() && found->expires > m_now()) {
        answer(found->data);
        return;
    }
    if (!m_loader || m_inFlight.size() >= maximumLoads || m_inFlight.contains(key)) {
        answer(std::nullopt);
        return;
    }
    m_inFlight.insert(key);
    QPointer<QObject> home = m_home.get();
    const bool hadCaller = caller != nullptr;
    QPointer<QObject> watched = caller;
    auto answered = std::make_shared<std::atomic_bool>(false);
    m_loader(key, [this, home, key, hadCaller, watched, answered, answer = std::move(answer)](Load load) {
        // A loader that answers twice is heard once.
        if (answered->exchange(true))
            return;
        // Back on the cache's thread, one turn later even when the loader
        // answers at once, as a load that had to wait would.
        QMetaObject::invokeMethod(
            home.data(),
            [this, home, key, hadCaller, watched, answer, load = std::move(load)] {
                if (home)
                    finish(key, hadCaller, watched, answer, load);
            },
            Qt::QueuedConnection);
    });
}

void AgentBotAvatarCache::finish(const QString& key, bool hadCaller, const QPointer<QObject>& caller,
                                 const Answer& answer, const Load& load)
{
    if (hadCaller && !caller) {
        m_inFlight.remove(key);
        return;
    }
    std::optional<QByteArray> kept;
    if (!load.failed && load.data && isPNG(*load.data))
        kept = load.data;
    store(key, kept);
    m_inFlight.remove(key);
    answer(kept);
}

void AgentBotAvatarCache::store(const QString& key, std::optional<QByteArray> data)
{
    const qint64 lifetime = data ? pictureLifetimeSeconds : failureLifetimeSeconds;
    m_entries.insert(key, Entry{std::move(data), m_now().addSecs(lifetime)});
    // The order is that of the stores: answering from an entry leaves it.
    m_order.removeAll(key);
    m_order.append(key);
    while (m_order.size() > m_capacity)
        m_entries.remove(m_order.takeFirst());
}

} // namespace pierlane
