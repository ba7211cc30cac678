#pragma once

// Generic passwords in the Secret Service (libsecret), the desktop's keyring
// on the session bus. Each item carries the attributes "service" and
// "account", and, when added with an access list, "accessDescriptor",
// "trustedApplicationPath" and "trustedApplicationSha256".
//
// The service is asked once, when the keychain is created. When none answers
// (no session bus, or no keyring on it), secrets are kept in memory for this
// session only: persistent() is then false and unavailableReason() says why.

#include "platform/Keychain.h"
#include "platform/memory/MemoryKeychain.h"

typedef struct _SecretService SecretService;

namespace pierlane {

class SecretServiceKeychain : public Keychain {
public:
    SecretServiceKeychain();
    ~SecretServiceKeychain() override;
    SecretServiceKeychain(const SecretServiceKeychain&) = delete;
    SecretServiceKeychain& operator=(const SecretServiceKeychain&) = delete;

    KeychainStatus addGenericPassword(const KeychainItem& item) override;
    KeychainLookup findGenericPassword(const QString& service, const QString& account) override;
    KeychainStatus updateGenericPassword(const QString& service, const QString& account,
                                         const QByteArray& secret) override;
    KeychainStatus deleteGenericPassword(const QString& service, const QString& account) override;
    KeychainStatus relabelGenericPassword(const QString& service, const QString& account, const QString& label,
                                          const std::optional<KeychainAccess>& access) override;
    bool persistent() const override { return m_service != nullptr; }

    // Why the Secret Service could not be used; empty while it is.
    QString unavailableReason() const { return m_unavailableReason; }

private:
    SecretService* m_service = nullptr;
    QString m_unavailableReason;
    MemoryKeychain m_sessionOnly;
};

} // namespace pierlane
