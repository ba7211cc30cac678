// The entry of the keyring module: the application loads it the first time a
// secret is asked for (ModuleKeychain), so that libsecret and the GLib object
// stack it brings (gio, gobject, gmodule, ...) are mapped only from then on.

#include "platform/BackendModuleEntries.h"
#include "platform/linux/SecretServiceKeychain.h"

#include <type_traits>

extern "C" Q_DECL_EXPORT pierlane::Keychain* pierlane_create_keychain()
{
    return new pierlane::SecretServiceKeychain();
}

static_assert(std::is_same_v<decltype(&pierlane_create_keychain), pierlane::KeyringModule::KeychainFactory>);
