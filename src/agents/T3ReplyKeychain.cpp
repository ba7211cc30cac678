#include "agents/T3ReplyKeychain.h"

#include "agents/T3ReplyError.h"
#include "foundation/OneOffThreads.h"
#include "foundation/SerialWorker.h"
#include "platform/Keychain.h"

namespace pierlane {

T3ReplyKeychain::T3ReplyKeychain(Keychain& keychain)
    : m_keychain(keychain)
{
}

T3ReplyKeychain::~T3ReplyKeychain() = default;

void T3ReplyKeychain::unavailable()
{
    m_locked = m_keychain.locked();
    throw T3ReplyException(T3ReplyError::credentialUnavailable);
}

void T3ReplyKeychain::open(std::function<void()> ready)
{
    if (!m_opening) {
        m_opening = std::make_unique<SerialWorker>();
        // The keychain is opened once, as the replies start: the thread
        // ends soon after, not half a minute into the dock's rest.
        m_opening->setThreadExpiry(oneOffThreadExpiryMilliseconds);
        m_opening->begin();
    }
    // Asking whether the keychain persists reaches the keyring; the calls
    // after it find the answer made.
    m_opening->submit([&keychain = m_keychain] { keychain.persistent(); }, std::move(ready));
}

std::optional<T3ReplyCredential> T3ReplyKeychain::load()
{
    const KeychainLookup found = m_keychain.findGenericPasswordWithoutPrompt(service(), account());
    if (found.status == KeychainStatus::itemNotFound) {
        m_locked = false;
        return std::nullopt;
    }
    if (found.status != KeychainStatus::success || !found.item)
        unavailable();
    m_locked = false;
    if (found.item->secret.size() > longestData)
        unavailable();
    return T3ReplyCredential::decode(found.item->secret);
}

void T3ReplyKeychain::save(const T3ReplyCredential& credential)
{
    // An expiry the JSON form cannot hold back is refused before the
    // keychain is touched, as a failed encoding.
    if (!credential.expiresAt.isValid()
        || !T3ReplyCredential::moment(T3ReplyCredential::referenceSeconds(credential.expiresAt)))
        throw T3ReplyCredentialEncodingError("expiresAt: no moment from year 1 to 9999");
    const QByteArray data = credential.encoded();
    const KeychainStatus updated = m_keychain.updateGenericPasswordWithoutPrompt(service(), account(), data);
    if (updated == KeychainStatus::success) {
        m_locked = false;
        return;
    }
    if (updated != KeychainStatus::itemNotFound)
        unavailable();
    const KeychainItem item{service(), account(), QString(), data, std::nullopt};
    if (m_keychain.addGenericPasswordWithoutPrompt(item) != KeychainStatus::success)
        unavailable();
    m_locked = false;
}

void T3ReplyKeychain::remove()
{
    const KeychainStatus removed = m_keychain.deleteGenericPasswordWithoutPrompt(service(), account());
    if (removed != KeychainStatus::success && removed != KeychainStatus::itemNotFound)
        unavailable();
    m_locked = false;
}

bool T3ReplyKeychain::persistent() const
{
    return m_keychain.persistent();
}

} // namespace pierlane
