#pragma once

// The GitHub connector's one secret and one file: the personal access token,
// kept as a generic password in the keychain, and the service's cache
// document. Every keychain access and every write or removal of the document
// runs on one serial worker off the main thread, in the order asked for.

#include "foundation/SerialWorker.h"
#include "platform/Keychain.h"
#include "widgets/personal/ContributionCalendar.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace pierlane {

// The one keychain item of the token. Used only on the storage's worker.
class ConnectorKeychain {
public:
    static constexpr const char* service = "local.pierlane.connectors";
    static constexpr const char* account = "github";
    static constexpr const char* label = "PierLane GitHub";

    // Status codes carried by GitHubError::keychain.
    static constexpr qint32 itemNotFoundStatus = -25300;
    static constexpr qint32 duplicateItemStatus = -25299;
    static constexpr qint32 notAvailableStatus = -25291;
    static qint32 statusCode(KeychainStatus status);

    using AccessProvider = std::function<std::optional<KeychainAccess>()>;

    // `keychain` may be null: then nothing is stored and saving fails.
    ConnectorKeychain(Keychain* keychain, AccessProvider access);

    // The stored token, or nothing (no item, refused, not UTF-8). An item
    // without the label is relabelled in place; if that fails the item stays
    // as it is and the repair is not tried again by later reads.
    std::optional<QString> token();
    // Stores the token; nothing when it is stored (or already was), the
    // keychain failure otherwise.
    std::optional<GitHubError> save(const QString& token);
    // Removes the item; failures are ignored.
    void remove();

    // The attributes a newly added item carries.
    KeychainItem additionItem(const QByteArray& secret) const;

private:
    void repairUntrustedItem(const KeychainItem& item);

    Keychain* m_keychain = nullptr;
    AccessProvider m_access;
    bool m_repairFailed = false;
};

class ConnectorStorage : public QObject {
public:
    ConnectorStorage(Keychain* keychain, ConnectorKeychain::AccessProvider access, QObject* parent = nullptr);
    ~ConnectorStorage() override;

    // Each result is handed to `done` on this object's thread.
    void token(std::function<void(std::optional<QString>)> done);
    void saveToken(const QString& token, std::function<void(std::optional<GitHubError>)> done);
    // Queued: creates the parent folder, then replaces the file atomically.
    // Failures are ignored. The bytes are copied now.
    void write(const QByteArray& bytes, const QString& file);
    // Queued: deletes the keychain item, then the file; failures ignored.
    void clear(const QString& file);
    // `done` runs once every job queued before it has run.
    void flush(std::function<void()> done);
    // Blocks until every job queued so far has run.
    void waitForDone();

private:
    SerialWorker m_worker;
    ConnectorKeychain m_keychain;
};

} // namespace pierlane
