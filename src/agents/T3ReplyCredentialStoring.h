#pragma once

// Where the reply connector keeps the agent host's credential between
// launches: the connector's seam, implemented over the keychain by
// T3ReplyKeychain and by fakes in tests. Every call but open() is
// synchronous and throwing.

#include "agents/T3ReplyCredential.h"

#include <functional>
#include <optional>

namespace pierlane {

class T3ReplyCredentialStoring {
public:
    virtual ~T3ReplyCredentialStoring() = default;

    // Makes the store ready for the calls below, then runs `ready` on the
    // main thread, unless the store is destroyed first. A store whose first
    // call could keep the caller waiting (a keyring reached over the bus)
    // does that waiting elsewhere; the others are ready at once.
    virtual void open(std::function<void()> ready) { ready(); }

    // The stored credential, or nothing when none is stored.
    virtual std::optional<T3ReplyCredential> load() = 0;
    // Stores `credential` in place of any earlier one.
    virtual void save(const T3ReplyCredential& credential) = 0;
    // Forgets the stored credential; nothing stored is no failure.
    virtual void remove() = 0;

    // Whether a saved credential outlives this process. Where it does not
    // (no Secret Service on the session bus), it lasts until quit, and the
    // setup says so instead of claiming it was saved.
    virtual bool persistent() const = 0;
    // Whether the last call found the keyring locked (it then failed with
    // credentialUnavailable): nothing is read or saved until the user
    // unlocks it, and the setup says so instead of claiming it was saved.
    virtual bool locked() const { return false; }
};

} // namespace pierlane
