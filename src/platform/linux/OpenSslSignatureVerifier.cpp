/*
 * Checks an Ed25519 signature by loading the raw public key into an OpenSSL key object and
 * verifying the whole message in one call. A wrong length, a key that OpenSSL refuses and a
 * signature that does not match all give the same false, so a caller cannot tell them apart.
 */
#include "platform/linux/OpenSslSignatureVerifier.h"

#include <openssl/evp.h>

#include <memory>

namespace pierlane {

namespace {

struct PublicKeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct VerifyContextFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

} // namespace

bool OpenSslSignatureVerifier::verifyEd25519(const QByteArray& publicKey, const QByteArray& message,
                                             const QByteArray& signature) const
{
    if (publicKey.size() != ed25519PublicKeySize || signature.size() != ed25519SignatureSize)
        return false;
    const std::unique_ptr<EVP_PKEY, PublicKeyFree> key(EVP_PKEY_new_raw_public_key(
        EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(publicKey.constData()),
        size_t(publicKey.size())));
    if (!key)
        return false;
    const std::unique_ptr<EVP_MD_CTX, VerifyContextFree> context(EVP_MD_CTX_new());
    if (!context)
        return false;
    // Ed25519 hashes internally: no digest is named, and the message is
    // given in one piece.
    if (EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    // Only 1 means valid: 0 is a mismatch and negative values are errors, which a test for nonzero
    // would accept.
    return EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
                            size_t(signature.size()), reinterpret_cast<const unsigned char*>(message.constData()),
                            size_t(message.size()))
        == 1;
}

} // namespace pierlane
