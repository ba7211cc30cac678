#pragma once

// Signature checks through the OpenSSL backend in the message digests'
// module: libcrypto is mapped the first time a signature is checked. Without
// the module no signature is valid (Qt has no Ed25519 to fall back on).

#include "platform/BackendModule.h"
#include "platform/SignatureVerifier.h"

namespace pierlane {

class ModuleSignatureVerifier : public SignatureVerifier {
public:
    // Empty `folders`: the running executable's folder.
    explicit ModuleSignatureVerifier(QStringList folders = {});
    ~ModuleSignatureVerifier() override;

    bool verifyEd25519(const QByteArray& publicKey, const QByteArray& message,
                       const QByteArray& signature) const override;

    // Whether the module has been loaded.
    bool isLoaded() const;

private:
    mutable BackendModuleObject<SignatureVerifier> m_verifier;
};

} // namespace pierlane
