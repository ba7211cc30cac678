/*
 * Every keychain call passes through keychain(), which on first use settles where secrets live: in
 * the module's keychain, or in m_sessionOnly if that cannot be made. The choice then holds for the
 * life of this object, so a secret added through it is looked up, updated and deleted in the same
 * place.
 */
#include "platform/ModuleKeychain.h"

#include "platform/BackendModuleEntries.h"

namespace pierlane {

ModuleKeychain::ModuleKeychain(QStringList folders)
    : m_module(QString::fromLatin1(KeyringModule::fileName), std::move(folders))
{
}

ModuleKeychain::~ModuleKeychain() = default;

Keychain& ModuleKeychain::keychain() const
{
    // Callers that arrive during the first load wait for it to finish, so none can see m_keychain
    // half set. A failed load also counts as done and is not tried again, which keeps secrets from
    // being split between two keychains.
    std::call_once(m_opened, [this] {
        if (auto factory = reinterpret_cast<KeyringModule::KeychainFactory>(
                m_module.resolve(KeyringModule::keychainSymbol))) {
            m_keychain.reset(factory());
            // Atomic because isLoaded() reads it without going through call_once. It stays false
            // if the factory returns null.
            m_loaded = bool(m_keychain);
        }
    });
    if (m_keychain)
        return *m_keychain;
    return m_sessionOnly;
}

KeychainStatus ModuleKeychain::addGenericPassword(const KeychainItem& item)
{
    return keychain().addGenericPassword(item);
}

KeychainLookup ModuleKeychain::findGenericPassword(const QString& service, const QString& account)
{
    return keychain().findGenericPassword(service, account);
}

KeychainStatus ModuleKeychain::updateGenericPassword(const QString& service, const QString& account,
                                                     const QByteArray& secret)
{
    return keychain().updateGenericPassword(service, account, secret);
}

KeychainStatus ModuleKeychain::deleteGenericPassword(const QString& service, const QString& account)
{
    return keychain().deleteGenericPassword(service, account);
}

KeychainStatus ModuleKeychain::relabelGenericPassword(const QString& service, const QString& account,
                                                      const QString& label,
                                                      const std::optional<KeychainAccess>& access)
{
    return keychain().relabelGenericPassword(service, account, label, access);
}

KeychainStatus ModuleKeychain::addGenericPasswordWithoutPrompt(const KeychainItem& item)
{
    // The calls without a prompt go to their own counterparts, not to the plain ones, so that the
    // promise not to prompt reaches the keychain in use.
    return keychain().addGenericPasswordWithoutPrompt(item);
}

KeychainLookup ModuleKeychain::findGenericPasswordWithoutPrompt(const QString& service, const QString& account)
{
    return keychain().findGenericPasswordWithoutPrompt(service, account);
}

KeychainStatus ModuleKeychain::updateGenericPasswordWithoutPrompt(const QString& service, const QString& account,
                                                                  const QByteArray& secret)
{
    return keychain().updateGenericPasswordWithoutPrompt(service, account, secret);
}

KeychainStatus ModuleKeychain::deleteGenericPasswordWithoutPrompt(const QString& service, const QString& account)
{
    return keychain().deleteGenericPasswordWithoutPrompt(service, account);
}

bool ModuleKeychain::locked() const
{
    return keychain().locked();
}

bool ModuleKeychain::persistent() const
{
    // Asking this loads the module too, since the answer depends on which keychain was chosen.
    return keychain().persistent();
}

} // namespace pierlane
