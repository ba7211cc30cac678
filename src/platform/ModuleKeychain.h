#pragma once

// The keychain through the keyring module (BackendModuleEntries.h): libsecret
// and the GLib object stack it brings are mapped only once a secret is first
// asked for, on the worker that asks, never while the application starts and
// never by a process that keeps no secret. A module that cannot be loaded
// leaves the keychain as the Secret Service backend is without a keyring:
// secrets are kept in memory for this session only and persistent() is
// false. Any thread, one call at a time (as the backend).

#include "platform/BackendModule.h"
#include "platform/Keychain.h"
#include "platform/memory/MemoryKeychain.h"

#include <QStringList>

#include <atomic>
#include <memory>
#include <mutex>

namespace pierlane {

class ModuleKeychain final : public Keychain {
public:
    // Empty `folders`: the running executable's folder.
    explicit ModuleKeychain(QStringList folders = {});
    ~ModuleKeychain() override;
    ModuleKeychain(const ModuleKeychain&) = delete;
    ModuleKeychain& operator=(const ModuleKeychain&) = delete;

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
    bool persistent() const override;
    bool locked() const override;

    // Whether the module's keychain is there (for checks that nothing is
    // mapped before the first secret).
    bool isLoaded() const { return m_loaded; }

private:
    // The module's keychain, made on the first call; the session-only one
    // without the module.
    Keychain& keychain() const;

    mutable std::once_flag m_opened;
    mutable BackendModule m_module;
    mutable std::unique_ptr<Keychain> m_keychain;
    mutable MemoryKeychain m_sessionOnly;
    mutable std::atomic<bool> m_loaded = false;
};

} // namespace pierlane
