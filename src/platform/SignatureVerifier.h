#pragma once

// Checks of detached signatures. The update check verifies the feed it
// downloaded with one before it reads a byte of it. The application's
// backend is OpenSSL's libcrypto in the message digests' module
// (ModuleSignatureVerifier); Qt has no Ed25519 of its own, so without the
// module every signature is refused.
//
// Any thread.

#include <QByteArray>

namespace pierlane {

class SignatureVerifier {
public:
    static constexpr int ed25519PublicKeySize = 32;
    static constexpr int ed25519SignatureSize = 64;

    virtual ~SignatureVerifier() = default;
    // Whether `signature` is a valid Ed25519 (RFC 8032, pure) signature of
    // `message` by the holder of `publicKey`. A key of other than 32 bytes, a
    // signature of other than 64 bytes, or a key the backend cannot read is
    // false, never a failure.
    virtual bool verifyEd25519(const QByteArray& publicKey, const QByteArray& message,
                               const QByteArray& signature) const = 0;
};

} // namespace pierlane
