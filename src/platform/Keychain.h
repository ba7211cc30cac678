#pragma once

// The keychain's generic passwords: secrets kept by service and account.
//
// The Linux backend keeps them in the Secret Service (libsecret) when one
// answers on the session bus; otherwise it keeps them in memory for this
// session only and says so through persistent(). A secret is never written to
// a settings or JSON file.

#include <QByteArray>
#include <QString>

#include <optional>

namespace pierlane {

// Who may read an item: an access list with one trusted application,
// identified by its executable's path and the SHA-256 of that file.
struct KeychainAccess {
    QString descriptor;               // the name shown for the access list
    QString trustedApplicationPath;   // absolute path of the executable
    QString trustedApplicationSha256; // lower-case hex digest of the executable

    bool operator==(const KeychainAccess&) const = default;
};

struct KeychainItem {
    QString service;
    QString account;
    QString label;     // the name shown for the item
    QByteArray secret;
    std::optional<KeychainAccess> access; // none: added without an access list

    bool operator==(const KeychainItem&) const = default;
};

enum class KeychainStatus {
    success,
    itemNotFound,  // no item for that service and account
    duplicateItem, // add: an item for that service and account exists
    failure,       // the store refused or could not be reached
};

struct KeychainLookup {
    KeychainStatus status = KeychainStatus::itemNotFound;
    std::optional<KeychainItem> item; // set exactly when status is success
};

class Keychain {
public:
    virtual ~Keychain() = default;

    // Adds a new item; an existing item for the same service and account is
    // left alone (duplicateItem).
    virtual KeychainStatus addGenericPassword(const KeychainItem& item) = 0;
    virtual KeychainLookup findGenericPassword(const QString& service, const QString& account) = 0;
    // Replaces the secret of an existing item, keeping its label and access.
    virtual KeychainStatus updateGenericPassword(const QString& service, const QString& account,
                                                 const QByteArray& secret) = 0;
    virtual KeychainStatus deleteGenericPassword(const QString& service, const QString& account) = 0;
    // Gives an existing item a new label and access list in place, keeping its
    // secret; the item is never removed on the way.
    virtual KeychainStatus relabelGenericPassword(const QString& service, const QString& account, const QString& label,
                                                  const std::optional<KeychainAccess>& access) = 0;

    // The same calls, except that they never ask the user anything: where
    // the keyring is locked, and would first have to be unlocked with the
    // user's password, they answer `failure` at once and show no prompt. A
    // backend that never prompts answers as its plain calls do.
    virtual KeychainStatus addGenericPasswordWithoutPrompt(const KeychainItem& item)
    {
        return addGenericPassword(item);
    }
    virtual KeychainLookup findGenericPasswordWithoutPrompt(const QString& service, const QString& account)
    {
        return findGenericPassword(service, account);
    }
    virtual KeychainStatus updateGenericPasswordWithoutPrompt(const QString& service, const QString& account,
                                                              const QByteArray& secret)
    {
        return updateGenericPassword(service, account, secret);
    }
    virtual KeychainStatus deleteGenericPasswordWithoutPrompt(const QString& service, const QString& account)
    {
        return deleteGenericPassword(service, account);
    }

    // True when the items outlive this process.
    virtual bool persistent() const = 0;
    // True when the store is there but locked: its items can be neither read
    // nor written without a prompt until the user unlocks it. Asks the store
    // (a call over the bus for the Secret Service).
    virtual bool locked() const { return false; }
};

} // namespace pierlane
