#pragma once

// The agent host's credential in the keychain: one generic password with a
// fixed service and account, so that pairing again replaces the earlier
// credential in place. Its secret is the credential's JSON (expiry as seconds
// since 2001-01-01T00:00:00Z). The keychain is never allowed to ask the
// user: a locked keyring answers credentialUnavailable at once, with no
// unlock prompt. Nothing is kept in memory here; each load reads the
// keychain again. Shows nothing and logs nothing.

#include "agents/T3ReplyCredentialStoring.h"

#include <QString>

#include <atomic>
#include <memory>
#include <stdexcept>

namespace pierlane {

class Keychain;
class SerialWorker;

// A credential whose expiry names no moment the JSON form can hold.
class T3ReplyCredentialEncodingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class T3ReplyKeychain final : public T3ReplyCredentialStoring {
public:
    // `keychain` outlives the store.
    explicit T3ReplyKeychain(Keychain& keychain);
    // Waits for an opening still under way.
    ~T3ReplyKeychain() override;

    // Reaches the keychain once on a worker (a keyring that does not answer
    // can hold its first call for the bus's whole time-out); `ready` runs on
    // the calling (main) thread's event loop afterwards, never from inside
    // open(). Call on the main thread.
    void open(std::function<void()> ready) override;

    static QString service() { return QStringLiteral("com.pierlane.t3-reply.v1"); }
    static QString account() { return QStringLiteral("paired-loopback-host"); }
    // Longer stored data is never decoded.
    static constexpr qsizetype longestData = 32768;

    // Nothing when no item exists. Throws T3ReplyException(credentialUnavailable)
    // when the keychain refuses (locked, unreachable) or the data is longer
    // than 32,768 bytes; the credential's own decoding error
    // (JsonDecodeError, or T3ReplyException(invalidEndpoint)) unchanged,
    // leaving the item in place.
    std::optional<T3ReplyCredential> load() override;
    // Replaces the stored data, keeping the item's other attributes, or
    // creates the item (no label, no access list). Throws
    // T3ReplyCredentialEncodingError, the keychain untouched, for a
    // credential that cannot be encoded; T3ReplyException(credentialUnavailable)
    // when the keychain refuses.
    void save(const T3ReplyCredential& credential) override;
    // Removing nothing succeeds. Throws T3ReplyException(credentialUnavailable)
    // when the keychain refuses.
    void remove() override;

    bool persistent() const override;
    // Whether the keychain was locked when the last call failed; false once
    // a call succeeds.
    bool locked() const override { return m_locked; }

private:
    // Throws credentialUnavailable, noting first whether a locked keychain
    // was the reason.
    [[noreturn]] void unavailable();

    Keychain& m_keychain;
    std::atomic<bool> m_locked{false};
    std::unique_ptr<SerialWorker> m_opening;
};

} // namespace pierlane
