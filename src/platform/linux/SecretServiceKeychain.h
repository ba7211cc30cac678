#pragma once

// Generic passwords in the Secret Service (libsecret), the desktop's keyring
// on the session bus. Each item carries the attributes "service" and
// "account", and, when added with an access list, "accessDescriptor",
// "trustedApplicationPath" and "trustedApplicationSha256".
//
// The service is asked once, on first use rather than at creation: asking may
// wait on the bus (activating a keyring daemon) for many seconds, which must
// happen on the worker that uses the keychain, never while the application
// starts. When none answers (no session bus, or no keyring on it), secrets are
// kept in memory for this session only: persistent() is then false and
// unavailableReason() says why.

#include "platform/Keychain.h"
#include "platform/memory/MemoryKeychain.h"

#include <mutex>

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
    KeychainStatus addGenericPasswordWithoutPrompt(const KeychainItem& item) override;
    KeychainLookup findGenericPasswordWithoutPrompt(const QString& service, const QString& account) override;
    KeychainStatus updateGenericPasswordWithoutPrompt(const QString& service, const QString& account,
                                                      const QByteArray& secret) override;
    KeychainStatus deleteGenericPasswordWithoutPrompt(const QString& service, const QString& account) override;
    bool persistent() const override { return service() != nullptr; }
    // The default collection, where items are stored, is locked.
    bool locked() const override;

    // Why the Secret Service could not be used; empty while it is.
    QString unavailableReason() const;

private:
    // Opens the connection on the first call, from whichever thread makes it.
    SecretService* service() const;

    mutable std::once_flag m_opened;
    mutable SecretService* m_service = nullptr;
    mutable QString m_unavailableReason;
    MemoryKeychain m_sessionOnly;
};

} // namespace pierlane
