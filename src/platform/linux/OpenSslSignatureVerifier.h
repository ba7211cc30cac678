#pragma once

// Ed25519 signatures checked by OpenSSL's libcrypto (EVP_DigestVerify over
// a raw public key).

#include "platform/SignatureVerifier.h"

namespace pierlane {

class OpenSslSignatureVerifier : public SignatureVerifier {
public:
    bool verifyEd25519(const QByteArray& publicKey, const QByteArray& message,
                       const QByteArray& signature) const override;
};

} // namespace pierlane
